#!/usr/bin/env bash
# Builds the whole test suite a second time with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs it; any sanitizer report fails the run, also one from a process a test started.
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Clang's runtime writes every kind of report to the log files below; GCC's prints undefined behaviour
# only on stderr, so it is the fallback.
cxx=c++
command -v clang++ >/dev/null 2>&1 && cxx=clang++
echo 'int main() { return 0; }' >"$work/p.cpp"
if ! "$cxx" -fsanitize=address,undefined "$work/p.cpp" -o "$work/p" 2>/dev/null || ! "$work/p"; then
    echo "Sanitizer build skipped: the compiler cannot build with -fsanitize=address,undefined."
    exit 0
fi

jobs=$(nproc 2>/dev/null || echo 2)
# -O1 keeps the instrumented tests quick while the stacks in a report stay readable.
cmake -S . -B build-asan -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" \
    -DTARNWICK_SANITIZE=ON -DTARNWICK_WERROR=OFF >/dev/null
cmake --build build-asan -j"$jobs"

# Reports go to files as well as failing the process: a stand-in server that tripped a check would
# otherwise go unnoticed, since the tests only see it end.
logs="$work/reports"
mkdir -p "$logs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1}:log_path=$logs/asan
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}:log_path=$logs/ubsan
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
status=0
(cd build-asan && ctest --output-on-failure -j"$jobs") || status=$?
if [ -n "$(ls -A "$logs")" ]; then
    for report in "$logs"/*; do
        echo "=== $(basename "$report")"
        cat "$report"
    done
    echo "Sanitizer run failed: the reports above came from the test run." >&2
    exit 1
fi
[ "$status" -eq 0 ] || exit "$status"
echo "Sanitizer run passed."
