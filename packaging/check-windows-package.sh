#!/usr/bin/env bash
# What a Windows host is handed: `cmake --install --strip` of the Windows build. tarnwickd.exe must have no
# debug sections left and must carry the icon and the version resource, with the help document and the licence
# beside it.
# Usage: check-windows-package.sh <Windows build dir> <objdump> <windres>
set -euo pipefail
build=$1
objdump=$2
windres=$3
stage=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-windows.XXXXXX")
trap 'rm -rf "$stage"' EXIT
failures=0
fail() {
    echo "$1"
    failures=$((failures + 1))
}

cmake --install "$build" --prefix "$stage" --strip >"$stage.log" 2>&1 || {
    cat "$stage.log"
    rm -f "$stage.log"
    exit 1
}
rm -f "$stage.log"
exe=$stage/tarnwickd.exe
[ -f "$exe" ] || {
    echo "cmake --install put no tarnwickd.exe in place"
    exit 1
}
[ -f "$stage/PC RivOdoz Help.rtf" ] || fail "the help document is not installed beside tarnwickd.exe"
grep -q '^MIT License' "$stage/LICENSE.txt" 2>/dev/null || fail "the licence is not installed beside tarnwickd.exe"

if "$objdump" -h "$exe" | grep -E '\.debug_' | head -n3 | grep .; then
    fail "tarnwickd.exe keeps debug sections after --strip"
fi

# The resources as the resource compiler reads them back out of the program.
resources=$("$windres" -J coff -O rc -i "$exe" 2>&1) || {
    echo "$resources"
    fail "the resources of tarnwickd.exe cannot be read"
}
grep -q '^134 14 /\* RT_GROUP_ICON' <<<"$resources" || fail "tarnwickd.exe carries no icon"
for value in '"OriginalFilename", "tarnwickd.exe"' '"ProductName", "Tarnwick"' '"FileDescription"'; do
    grep -qF "$value" <<<"$resources" || fail "the version resource of tarnwickd.exe lacks $value"
done
grep -q 'FILEVERSION' <<<"$resources" || fail "tarnwickd.exe carries no version resource"

if [ $failures -ne 0 ]; then
    echo "$failures Windows package check(s) failed"
    exit 1
fi
echo "Windows package checks passed"
