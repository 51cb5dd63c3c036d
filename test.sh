#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite.
#   ./test.sh             Release build in build/
#   ./test.sh --sanitize  ASan/UBSan/LSan build in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

dir=build
args=(-DCMAKE_BUILD_TYPE=Release)
if [ "${1:-}" = "--sanitize" ]; then
    dir=build-sanitize
    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCB_SANITIZE=ON -DCB_BENCHMARKS=OFF)
    export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
fi

cmake -S . -B "$dir" "${args[@]}" >/dev/null
cmake --build "$dir" -j2
cd "$dir"
ctest --output-on-failure -j2
