#!/usr/bin/env bash
# Paints the promoted apps' icons for the house ads (assets/ads/promoted_*.png)
# with ImageMagick: a dark tile in the game's look and one simple picture.
# Run from anywhere; writes over the committed files.
set -euo pipefail
out="$(cd "$(dirname "$0")/../.." && pwd)/assets/ads"
size=256
tile() {  # a rounded dark tile with a soft light from the top
  convert -size ${size}x${size} xc:none \
    -fill '#14171f' -draw "roundrectangle 8,8 247,247 40,40" \
    \( -size ${size}x${size} radial-gradient:'#3a3f52'-'#14171f' -crop 256x256+0+60 +repage \) \
    -compose src-atop -composite "$1"
}

# Night Ferry: a moon over black water and a small lit boat.
tile "$out/promoted_1.png"
convert "$out/promoted_1.png" \
  \( -size ${size}x${size} xc:none -fill '#e9dfb8' -draw "circle 160,78 160,118" \
     \( -size ${size}x${size} xc:none -fill black -draw "circle 180,66 180,102" \) \
     -compose dst-out -composite \) -compose over -composite \
  -fill '#0b0d12' -draw "rectangle 24,168 232,226" \
  -stroke '#2d4a66' -strokewidth 5 -fill none \
  -draw "line 40,196 110,196" -draw "line 140,214 220,214" -draw "line 60,226 120,226" \
  -stroke none -fill '#f2b233' -draw "polygon 64,150 192,150 172,176 84,176" \
  -fill '#d8dde6' -draw "rectangle 122,110 128,150" -draw "polygon 128,112 128,146 162,146" \
  -fill '#ffd46b' -draw "circle 100,162 100,166" \
  "$out/promoted_1.png"

# Lockpick: a heavy old key.
tile "$out/promoted_2.png"
convert "$out/promoted_2.png" \
  -stroke '#c9ccd6' -strokewidth 22 -fill none -draw "circle 84,96 84,136" \
  -stroke none -fill '#c9ccd6' -draw "polygon 110,118 208,196 194,212 96,134" \
  -draw "polygon 170,168 196,146 206,158 180,180" -draw "polygon 186,186 206,170 214,180 194,196" \
  -fill '#f2b233' -draw "circle 84,96 84,104" \
  "$out/promoted_2.png"

# Moth Hours: a moth at a warm lamp.
tile "$out/promoted_3.png"
convert "$out/promoted_3.png" \
  \( -size 180x180 radial-gradient:'#f2b233'-none \) -geometry +38+38 -composite \
  -fill '#fff1c4' -draw "circle 128,128 128,150" \
  -fill '#5c5547' -draw "ellipse 96,112 42,30 0,360" -draw "ellipse 160,112 42,30 0,360" \
  -fill '#3e3a31' -draw "ellipse 104,150 26,20 0,360" -draw "ellipse 152,150 26,20 0,360" \
  -fill '#1b1a17' -draw "ellipse 128,130 9,34 0,360" \
  -stroke '#1b1a17' -strokewidth 3 -draw "line 124,98 108,72" -draw "line 132,98 148,72" \
  "$out/promoted_3.png"
echo "wrote $out/promoted_1.png .. promoted_3.png"
