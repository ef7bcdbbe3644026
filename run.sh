#!/usr/bin/env bash
# Installs what is missing, builds, prepares a demo directory and starts Tarnwick in it.
# TARNWICK_BUILD_DIR picks another build directory (default: build).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh run

build=${TARNWICK_BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 2)
# The tests are not built here, so GoogleTest is not needed.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_GUI=ON -DTARNWICK_TESTS=OFF
# Only the program and the stand-in server; ./test.sh builds the rest.
cmake --build "$build" -j"$jobs" --target tarnwick skirmora-server

build=$(cd "$build" && pwd)
bash scripts/make-demo.sh "$build" demo
cd demo
# Its settings file is named after the program: demo/tarnwick.ini.
exec "$build/src/tarnwick" "$@"
