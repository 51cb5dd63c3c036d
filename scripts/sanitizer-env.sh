# Sourced by test.sh and scripts/fuzz.sh: the run-time options of the sanitizers. Exported, so
# that CTest, xvfb-run, the test binaries and the browser that the window test starts all get
# them. Every report ends the process that made it (and so fails its test).
cb_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:print_summary=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1:print_summary=1"
# ThreadSanitizer (./test.sh --tsan): Qt and libjpeg are not built for it, and the locks inside Qt
# are invisible to it, so what Qt hands between its own threads (its thread pool, QtTest's watchdog)
# would look raced. Calls from those libraries are left unwatched; every access the project's own
# code makes is watched, the worker's hand-over included.
export TSAN_OPTIONS="halt_on_error=1:abort_on_error=1:ignore_noninstrumented_modules=1:print_summary=1"
export LSAN_OPTIONS="suppressions=$cb_root/scripts/lsan.supp:print_suppressions=0"
unset cb_root
