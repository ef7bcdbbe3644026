#!/usr/bin/env bash
# Prepares a demo directory in which Tarnwick finds a game server, its help document and one add-on.
# Usage: make-demo.sh <build dir> <demo dir>. Existing settings (tarnwick.ini) are kept.
set -euo pipefail
build=$1
demo=$2
src=$(cd "$(dirname "$0")/.." && pwd)

mkdir -p "$demo/AddOn/Frontier"
install -m 755 "$build/tools/skirmora-server" "$demo/skirmora.exe"
cp "$src/src/res/PC RivOdoz Help.rtf" "$demo/"
# Add-on records are single-byte text with CR LF line ends.
printf 'ODW,FRONTIER: RIDGE ODW,fro1l,league:,dominion:,300,300\r\nDW,FRONTIER: RIDGE DW,fro1u,union:,KSR:,300,250\r\n' \
    >"$demo/AddOn/Frontier/mapinfo.txt"
