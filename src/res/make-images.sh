#!/usr/bin/env bash
# Draws Tarnwick's icon (16, 32, 48 px) and banner (612 x 78 px) with ImageMagick.
# The PNGs are committed; run this again only to change the artwork.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

dark='#0f2a3d'
light='#1f5f80'
accent='#6fd08c'

# Icon, drawn large and scaled down: a rounded tile with a "T" and a green status light.
convert -size 256x256 gradient:"$light"-"$dark" "$tmp/grad.png"
convert -size 256x256 xc:none -fill white -draw 'roundrectangle 8,8 247,247 44,44' "$tmp/mask.png"
convert "$tmp/grad.png" "$tmp/mask.png" -alpha off -compose CopyOpacity -composite "$tmp/tile.png"
convert "$tmp/tile.png" \
    -fill none -stroke '#ffffff40' -strokewidth 6 -draw 'roundrectangle 14,14 241,241 38,38' \
    -stroke none -fill white -draw 'rectangle 58,56 198,92' -draw 'rectangle 110,56 146,206' \
    -fill "$accent" -draw 'circle 196,194 196,174' \
    "$tmp/icon256.png"
for size in 48 32; do
    convert "$tmp/icon256.png" -filter Lanczos -resize ${size}x${size} -depth 8 -strip "tarnwick-$size.png"
done
# At 16 px the tile is drawn directly, so the letter stays crisp.
convert -size 16x16 gradient:"$light"-"$dark" \
    \( -size 16x16 xc:none -fill white -draw 'roundrectangle 0,0 15,15 3,3' \) \
    -alpha off -compose CopyOpacity -composite \
    -fill white -draw 'rectangle 4,3 11,5' -draw 'rectangle 7,3 8,12' \
    -fill "$accent" -draw 'rectangle 11,11 12,12' -depth 8 -strip tarnwick-16.png

# Banner: the icon and the name on a dark band whose right end is a plain colour, so the window can
# extend it to any width.
convert -size 78x612 gradient:"$dark"-"$light" -rotate -90 "$tmp/band.png"
convert "$tmp/band.png" \
    \( "$tmp/icon256.png" -filter Lanczos -resize 56x56 \) -geometry +14+11 -composite \
    -font DejaVu-Sans-Bold -pointsize 34 -fill white -annotate +84+42 'Tarnwick' \
    -font DejaVu-Sans -pointsize 13 -fill '#cfe3ee' -annotate +86+63 'Dedicated server management for Skirmora' \
    -fill "$accent" -draw 'rectangle 86,48 250,49' \
    -type TrueColor -depth 8 -strip banner.png

# The Windows programs' icon: the three PNGs as they are, in one .ico (Windows reads PNG entries since Vista).
python3 - tarnwick-16.png tarnwick-32.png tarnwick-48.png windows/tarnwick.ico <<'PY'
import struct, sys
pngs = [open(name, 'rb').read() for name in sys.argv[1:-1]]
out = struct.pack('<HHH', 0, 1, len(pngs))
offset = 6 + 16 * len(pngs)
for data in pngs:
    width, height = struct.unpack('>II', data[16:24])
    out += struct.pack('<BBBBHHII', width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
open(sys.argv[-1], 'wb').write(out + b''.join(pngs))
PY
