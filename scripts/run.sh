#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. When the
# installation (~/tavo60) holds neither an input nor a budget set named
# "sample", the sample sets are written first, so there is something to try
# at once; an existing set of that name is never replaced.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# The test script may have left warnings-as-errors on in this build folder;
# a newer compiler's warning must not keep the program from starting.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_WERROR=OFF
cmake --build build --target tavo make_sample
scripts/sample-if-missing.sh build/tests/make_sample "$HOME/tavo60"
exec build/src/tavo
