#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest, then the further stages.
#   ./test.sh           the full run that CI uses
#   ./test.sh --quick   the main build and its fast tests only (ctest label slow left out), for the
#                       edit-compile-test loop: no whole-process suites, sanitizer, fuzz, package or Windows stage
set -euo pipefail
cd "$(dirname "$0")"

quick=0
case "${1:-}" in
"") ;;
--quick) quick=1 ;;
*)
    echo "usage: $0 [--quick]" >&2
    exit 2
    ;;
esac

bash scripts/deps.sh test

jobs=$(nproc 2>/dev/null || echo 2)
werror=OFF
[ -n "${CI:-}" ] && werror=ON

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_WERROR=$werror -DTARNWICK_TESTS=ON
cmake --build build -j"$jobs"
if [ "$quick" = 1 ]; then
    (cd build && ctest --output-on-failure -j"$jobs" -LE slow)
    echo "Fast tests passed (the slow ones and the further stages run with ./test.sh)."
    exit 0
fi
(cd build && ctest --output-on-failure -j"$jobs")

# Further stages (sanitizer build, bounded fuzz runs) live in scripts/ and run when present.
for stage in scripts/test-stage-*.sh; do
    [ -f "$stage" ] && bash "$stage"
done
echo "All tests passed."
