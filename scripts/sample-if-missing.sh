#!/usr/bin/env bash
# sample-if-missing.sh MAKE_SAMPLE TAVO60: writes the sample input and budget
# sets (input_data/sample, bud_data/sample) with the MAKE_SAMPLE program
# when TAVO60 holds no input set and no budget set named "sample" (in any
# case). When either is there, nothing is written: a set of that name is
# never replaced.
set -euo pipefail
make_sample=$1
tavo60=$2
has_set() { [ -d "$1" ] && [ -n "$(find "$1" -mindepth 1 -maxdepth 1 -type d -iname sample -print -quit)" ]; }
if has_set "$tavo60/input_data" || has_set "$tavo60/bud_data"; then
  echo "A data set named \"sample\" is already in $tavo60: the sample sets are not written."
else
  "$make_sample" "$tavo60"
fi
