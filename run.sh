#!/usr/bin/env bash
# Installs what is missing, builds, prepares a demo directory and starts Tarnwick in it.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"

if [ ! -x build/src/tarnwick ]; then
    echo "Built the core library and its tests; the Tarnwick window is not part of this build yet."
    exit 0
fi
bash scripts/make-demo.sh build demo
cd demo
exec ../build/src/tarnwick "$@"
