#!/usr/bin/env bash
# make_sample answers --help with its usage line and takes no option for a
# folder name: nothing is written for --help, -h, an unknown option or a
# missing argument, while a folder given as ./-name is one like any other.
set -euo pipefail
make_sample=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$tmp"

for opt in --help -h; do
  out=$("$make_sample" "$opt") || fail "$opt exits with $?"
  case "$out" in "usage: make_sample <tavo60 folder>"*) ;; *) fail "$opt printed: $out" ;; esac
done
if "$make_sample" --bogus 2>err; then fail "an unknown option succeeded"; else rc=$?; fi
[ "$rc" = 2 ] || fail "an unknown option exits with $rc"
grep -q "unknown option --bogus" err || fail "the unknown option is not named"
grep -q "^usage: make_sample" err || fail "no usage line for an unknown option"
rm -f err
if "$make_sample" 2>/dev/null; then fail "no argument succeeded"; fi
[ -z "$(ls -A)" ] || fail "an option was taken for a folder: $(ls -A)"

"$make_sample" ./-farm >/dev/null
[ -f "./-farm/input_data/sample/param.dbf" ] || fail "./-farm not written"
echo "ok"
