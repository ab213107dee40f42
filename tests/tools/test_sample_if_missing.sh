#!/usr/bin/env bash
# The start script's sample step: the sample sets are written into an
# installation that has no set named "sample", and nothing is written or
# replaced when one of that name is there.
set -euo pipefail
make_sample=$1
script=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A new installation: both sets written.
"$script" "$make_sample" "$tmp/a/tavo60" >/dev/null
[ -f "$tmp/a/tavo60/input_data/sample/param.dbf" ] || fail "input set not written"
[ -f "$tmp/a/tavo60/bud_data/sample/abud.dbf" ] || fail "budget set not written"

# Run again after the user changed the sample: nothing is replaced.
echo changed > "$tmp/a/tavo60/input_data/sample/param.dbf"
"$script" "$make_sample" "$tmp/a/tavo60" >/dev/null
[ "$(cat "$tmp/a/tavo60/input_data/sample/param.dbf")" = changed ] || fail "input set replaced"

# A budget set of the user's own named "Sample": no set is written at all.
mkdir -p "$tmp/b/tavo60/bud_data/Sample"
echo mine > "$tmp/b/tavo60/bud_data/Sample/abud.dbf"
"$script" "$make_sample" "$tmp/b/tavo60" >/dev/null
[ ! -e "$tmp/b/tavo60/input_data/sample" ] || fail "input set written beside an existing sample"
[ "$(cat "$tmp/b/tavo60/bud_data/Sample/abud.dbf")" = mine ] || fail "budget set replaced"
[ "$(ls "$tmp/b/tavo60/bud_data")" = Sample ] || fail "a second budget set written"

# Only an input set named "sample": the same.
mkdir -p "$tmp/c/tavo60/input_data/sample"
"$script" "$make_sample" "$tmp/c/tavo60" >/dev/null
[ ! -e "$tmp/c/tavo60/bud_data/sample" ] || fail "budget set written beside an existing sample"
echo "ok"
