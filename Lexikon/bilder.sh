#!/bin/bash
# Draws the lexicon's pictures with ImageMagick primitives: bilder.sh [FOLDER].
# wegweiser.gif belongs inside naturpfad.zip (zip -X naturpfad.zip station1.htm
# station2.htm station3.htm wegweiser.gif).
set -e
out=${1:-.}
# Tagpfauenauge, four frames of wing beats (animated GIF).
frames=()
for w in 40 30 16 30; do
  h=$((w * 3 / 4)); s=$((w / 3)); e=$((w / 5 + 2))
  convert -size 100x70 xc:'#E6F2D2' \
    -fill '#A0281E' -stroke '#3C140A' -strokewidth 1 \
    -draw "ellipse $((50 - w / 2)),28 $((w / 2)),$((h / 2 + 4)) 0,360" \
    -draw "ellipse $((50 + w / 2)),28 $((w / 2)),$((h / 2 + 4)) 0,360" \
    -fill '#783C1E' \
    -draw "ellipse $((50 - w / 3)),48 $((w / 3 + 1)),$((h / 3 + 3)) 0,360" \
    -draw "ellipse $((50 + w / 3)),48 $((w / 3 + 1)),$((h / 3 + 3)) 0,360" \
    -stroke none -fill '#F0D040' \
    -draw "circle $((50 - w / 2 - s / 3)),24 $((50 - w / 2 - s / 3 + e)),24" \
    -draw "circle $((50 + w / 2 + s / 3)),24 $((50 + w / 2 + s / 3 + e)),24" \
    -fill '#2850B4' \
    -draw "circle $((50 - w / 2 - s / 3)),24 $((50 - w / 2 - s / 3 + e / 2)),24" \
    -draw "circle $((50 + w / 2 + s / 3)),24 $((50 + w / 2 + s / 3 + e / 2)),24" \
    -fill '#281408' -draw "ellipse 50,36 3,20 0,360" \
    -stroke '#281408' -draw "line 49,17 43,7" -draw "line 51,17 57,7" \
    frame$w.gif
  frames+=(frame$w.gif)
done
convert -delay 15 -loop 0 frame40.gif frame30.gif frame16.gif frame30.gif \
  "$out/schmetterling.gif"
rm -f frame*.gif

# Rauchschwalbe in flight on a transparent ground (transparent GIF).
convert -size 140x90 xc:none -fill '#1E2850' -stroke none \
  -draw "polygon 20,30 60,40 78,38 70,48 30,44" \
  -draw "polygon 120,22 84,40 78,38 88,48 110,38" \
  -draw "ellipse 76,46 22,8 0,360" \
  -draw "polygon 56,48 24,74 44,56 34,80 62,52" \
  -draw "circle 97,42 104,42" \
  -fill '#B4281E' -draw "circle 99,47 102,48" \
  -fill '#F0E6D2' -draw "ellipse 74,51 14,4 0,180" \
  -fill white -draw "point 100,40" \
  "$out/schwalbe.gif"

# Mischwald am Morgen (JPEG).
convert -size 240x140 gradient:'#8CC0F0'-'#F4F0D8' \
  -fill '#FFE680' -draw "circle 190,34 190,16" \
  -fill '#78A850' -draw "ellipse 60,150 140,60 0,360" \
  -fill '#5A9040' -draw "ellipse 200,160 120,64 0,360" \
  -fill '#6E4628' -draw "rectangle 38,100 44,124" -draw "rectangle 98,92 104,118" \
      -draw "rectangle 158,104 164,130" -draw "rectangle 212,96 218,122" \
  -fill '#285A28' -draw "polygon 41,40 20,104 62,104" -draw "polygon 101,30 78,96 124,96" \
      -draw "polygon 215,44 194,100 236,100" \
  -fill '#4C8C30' -draw "circle 161,88 161,62" -draw "circle 140,100 140,84" \
  -fill '#2E6E2E' -draw "circle 72,108 72,96" \
  -quality 82 "$out/wald.jpg"

# Siebenpunkt-Marienkäfer on a leaf (BMP with a palette).
convert -size 96x72 xc:'#B4DC8C' \
  -fill '#64A03C' -draw "ellipse 48,40 46,26 0,360" \
  -fill '#3C7828' -draw "line 4,40 92,40" \
  -fill '#D21E14' -stroke black -strokewidth 1 -draw "ellipse 48,40 24,20 0,360" \
  -stroke none -fill black -draw "ellipse 48,18 10,7 0,360" \
  -stroke black -strokewidth 2 -draw "line 48,22 48,60" -stroke none \
  -draw "circle 48,26 51,26" \
  -draw "circle 37,32 41,32" -draw "circle 59,32 63,32" \
  -draw "circle 34,46 38,46" -draw "circle 62,46 66,46" \
  -draw "circle 40,55 43,55" -draw "circle 56,55 59,55" \
  -fill white -draw "circle 44,16 46,16" -draw "circle 52,16 54,16" \
  -colors 16 -type Palette "BMP3:$out/marienkaefer.bmp"

# Four tracks in the sand, for the clickable picture.
convert -size 360x120 xc:'#EFE2C4' -fill '#8C6E4B' -stroke none \
  -draw "ellipse 45,70 12,10 0,360" -draw "ellipse 33,48 5,7 0,360" -draw "ellipse 57,48 5,7 0,360" \
  -draw "ellipse 40,36 5,7 0,360" -draw "ellipse 50,36 5,7 0,360" \
  -draw "ellipse 118,32 6,14 0,360" -draw "ellipse 146,32 6,14 0,360" \
  -draw "ellipse 126,76 5,7 0,360" -draw "ellipse 136,96 5,7 0,360" \
  -draw "polygon 222,24 226,40 226,80 210,80 212,46" -draw "polygon 234,24 230,40 230,80 246,80 244,46" \
  -draw "polygon 306,36 312,44 312,76 298,76 299,48" -draw "polygon 322,36 316,44 316,76 330,76 329,48" \
  -draw "ellipse 296,92 4,5 0,360" -draw "ellipse 332,92 4,5 0,360" \
  -fill '#5A4630' -font DejaVu-Sans -pointsize 11 \
  -annotate +24+112 'Fuchs' -annotate +116+112 'Hase' -annotate +204+112 'Hirsch' \
  -annotate +280+112 'Wildschwein' \
  -stroke '#C8B48C' -draw "line 90,8 90,112" -draw "line 180,8 180,112" -draw "line 270,8 270,112" \
  "$out/spuren.gif"

# A signpost for the nature trail.
convert -size 80x90 xc:'#DCEEFF' -fill '#7A5230' -draw "rectangle 36,20 44,88" \
  -fill '#F0C850' -stroke '#7A5230' -draw "polygon 8,12 62,12 74,22 62,32 8,32" \
  -draw "polygon 72,40 18,40 6,50 18,60 72,60" \
  -fill '#3C7828' -stroke none -draw "ellipse 40,88 40,6 0,360" \
  "$out/wegweiser.gif"
