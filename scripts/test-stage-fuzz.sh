#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a bounded time (FUZZ_SECONDS, default 20)
# on a copy of its seed corpus. A crash, sanitizer report, leak or timeout fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang++ >/dev/null 2>&1; then
    echo "Fuzz stage skipped: clang++ is not installed."
    exit 0
fi

seconds=${FUZZ_SECONDS:-20}
jobs=${FUZZ_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}
build=build-fuzz
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARNWICK_FUZZ=ON -DTARNWICK_GUI=OFF -DTARNWICK_TESTS=OFF >/dev/null
cmake --build "$build" --target tarnwick_fuzzers -j"$jobs"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/fuzz-artifacts"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

for src in fuzz/*_fuzz.cpp; do
    name=$(basename "$src" .cpp)
    corpus="$work/$name"
    mkdir -p "$corpus"
    if [ -d "fuzz/corpus/$name" ]; then
        cp -R "fuzz/corpus/$name/." "$corpus/"
    fi
    args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
          -artifact_prefix="$build/fuzz-artifacts/$name-")
    [ -f "fuzz/$name.dict" ] && args+=(-dict="fuzz/$name.dict")
    echo "Fuzzing $name for ${seconds}s..."
    if ! "$build/fuzz/$name" "${args[@]}" "$corpus" >"$work/$name.log" 2>&1; then
        tail -n 60 "$work/$name.log"
        echo "Fuzz target $name failed; the input that broke it is in $build/fuzz-artifacts/." >&2
        exit 1
    fi
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$work/$name.log" | tr '\n' ' '
    echo
done
echo "Fuzz stage passed."
