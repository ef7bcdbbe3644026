#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh test

jobs=$(nproc 2>/dev/null || echo 2)
werror=OFF
[ -n "${CI:-}" ] && werror=ON

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_WERROR=$werror -DTARNWICK_TESTS=ON
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

# Further stages (sanitizer build, bounded fuzz runs) live in scripts/ and run when present.
for stage in scripts/test-stage-*.sh; do
    [ -f "$stage" ] && bash "$stage"
done
echo "All tests passed."
