#!/usr/bin/env bash
# Makes the pictures that the Word writer's call scripts place: a PNG and a JPEG drawn by
# ImageMagick.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
convert -size 64x48 gradient:blue-yellow -fill red -draw 'circle 32,24 32,8' -depth 8 "$here/picture.png"
convert -seed 7 -size 80x60 plasma:fractal -quality 80 "$here/picture.jpg"
