#!/usr/bin/env bash
# Draws the program's icon (grinhouse.png, 256x256) with ImageMagick: the
# clown's face in the dark, lit by a warm light. Run it after changing the
# drawing, then commit the PNG: the build installs the committed file.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 256x256 xc:none \
  -fill '#0d1016' -draw 'roundrectangle 8,8 247,247 44,44' \
  \( -size 256x256 radial-gradient:'#7a5426'-'#0d1016' -alpha set -channel A -evaluate set 60% \) \
  -compose over -composite \
  \( -size 256x256 xc:none -fill white -draw 'roundrectangle 8,8 247,247 44,44' \) \
  -compose dst-in -composite -compose over \
  -fill '#f4efe4' -draw 'ellipse 92,96 24,11 0,360' -draw 'ellipse 164,96 24,11 0,360' \
  -fill '#0d1016' -draw 'circle 92,96 92,102' -draw 'circle 164,96 164,102' \
  -fill '#d7262e' -draw 'circle 128,134 128,152' \
  -fill '#ff9a9a' -draw 'circle 121,127 121,132' \
  -fill '#f4efe4' -draw 'path "M 54,156 Q 128,232 202,156 Q 190,206 128,212 Q 66,206 54,156 Z"' \
  -fill none -stroke '#0d1016' -strokewidth 6 -draw 'path "M 74,168 Q 128,214 182,168"' \
  -strokewidth 4 -draw 'line 102,178 102,196' -draw 'line 128,184 128,204' -draw 'line 154,178 154,196' \
  -strip -colors 96 -define png:compression-level=9 grinhouse.png
