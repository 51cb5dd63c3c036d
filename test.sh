#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite.
#   ./test.sh             Release build in build/
#   ./test.sh --sanitize  AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer build in
#                         build-sanitize/ (-O1, line tables, no benchmarks); any report fails
#   ./test.sh --tsan      ThreadSanitizer build in build-tsan/ of the tests where threads meet:
#                         the pictures and the worker, the windows, the platform layer, the
#                         window on slow and vanishing media, the media, the session
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

dir=build
args=(-DCMAKE_BUILD_TYPE=Release)
targets=()
tests=()
sanitize=false
if [ "${1:-}" = "--tsan" ]; then
    dir=build-tsan
    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCB_TSAN=ON -DCB_BENCHMARKS=OFF
          "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
          "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")
    targets=(--target picture_tests form_tests platform_tests disc_tests medium_tests session_tests)
    tests=(-R '^(picture_tests|form_tests|form_tests_pixel_ratio_2|platform_tests|disc_tests|medium_tests|session_tests)$|^(FolderMediumTest|ShimMediumTest|ImageMediumTest|HostileImageTest)\.')
    source scripts/sanitizer-env.sh
elif [ "${1:-}" = "--sanitize" ]; then
    sanitize=true
    dir=build-sanitize
    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCB_SANITIZE=ON -DCB_BENCHMARKS=OFF
          "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
          "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")
    # Exported before the build too: the build runs the sample generator and lists the tests.
    source scripts/sanitizer-env.sh
fi

cmake -S . -B "$dir" "${args[@]}" >/dev/null
cmake --build "$dir" -j2 "${targets[@]}"
cd "$dir"
status=0
ctest --output-on-failure -j2 "${tests[@]}" || status=$?

# A report from a process that no test waits for (the browser that the window test starts and
# ends) would not fail its test; the reports are in the log all the same.
if $sanitize && grep -qE 'SUMMARY: (Address|UndefinedBehavior|Leak)Sanitizer|runtime error:' \
        Testing/Temporary/LastTest.log; then
    echo "Sanitizer reports in $dir/Testing/Temporary/LastTest.log:" >&2
    grep -E -B2 -A30 'ERROR: (Address|Leak)Sanitizer|runtime error:' \
        Testing/Temporary/LastTest.log >&2 || true
    status=1
fi
exit "$status"
