#!/usr/bin/env bash
# A comparable shaded-text picture made by ImageMagick in one process: a
# diagonal gradient, noise, three words and a sheared shadow, 658 x 529.
# Usage: bench/imagemagick-shaded-text.sh OUTPUT.png
set -euo pipefail
convert -size 658x529 -define gradient:direction=NorthEast gradient:'#ffff00-#373700' \
  -attenuate 0.3 +noise Uniform \
  -font DejaVu-Sans -pointsize 80 \
  -fill 'rgba(0,0,0,0.3)' -draw "skewX -30 text 260,160 'Ukázka' text 290,270 'stínovaného' text 390,380 'písma'" \
  -fill '#00a0a0' -annotate +44+180 'Ukázka' -annotate +11+289 'stínovaného' -annotate +121+399 'písma' \
  "$1"
