#!/usr/bin/env bash
# Fits the demo clinic's display to a screen: [화면크기설정] 화면맞춤=1 when the screen is larger
# than 1024 x 768 (else 0), and the demo's TV program (mpv) placed into the opening of the design
# as scaled to that screen. A TV program changed with F2 is left as it is.
# Usage: demo-fit.sh SETTINGS_FILE WIDTHxHEIGHT
set -euo pipefail

ini=${1:?usage: demo-fit.sh SETTINGS_FILE WIDTHxHEIGHT}
size=${2:?usage: demo-fit.sh SETTINGS_FILE WIDTHxHEIGHT}
width=${size%x*}
height=${size#*x}

# The opening of two rooms on template 1 in the design: x 111 to 911, y 25 to 625. Scaled as the
# display scales (units.h): by s = min(width / 1024, height / 768), edges rounded, the design
# centred on the screen.
read -r fit geometry < <(awk -v w="$width" -v h="$height" 'BEGIN {
  big = (w > 1024 || h > 768) && w >= 1024 && h >= 768
  s = big ? (w / 1024 < h / 768 ? w / 1024 : h / 768) : 1
  dw = int(1024 * s + 0.5); dh = int(768 * s + 0.5)
  ox = big ? int((w - dw) / 2) : 0; oy = big ? int((h - dh) / 2) : 0
  l = int(111 * s + 0.5); t = int(25 * s + 0.5)
  rr = int(911 * s + 0.5); b = int(625 * s + 0.5)
  printf "%d %dx%d+%d+%d\n", big, rr - l, b - t, ox + l, oy + t
}')

tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
iconv -f CP949 -t UTF-8 "$ini" | tr -d '\r' | awk -v fit="$fit" -v geometry="$geometry" '
  function fitSection() { print "[화면크기설정]"; print "화면맞춤=" fit; done = 1 }
  /^\[/ { if (section == "[화면크기설정]" && !done) { print "화면맞춤=" fit; done = 1 }
          section = $0 }
  section == "[화면크기설정]" && /^화면맞춤=/ { if (!done) { print "화면맞춤=" fit; done = 1 }; next }
  section == "[실행할프로그램설정]" && /^프로그램=mpv --no-config --really-quiet --vo=x11 / {
    sub(/--geometry=[^ ]*/, "--geometry=" geometry) }
  { print }
  END { if (!done) { if (section == "[화면크기설정]") print "화면맞춤=" fit; else fitSection() } }
' | sed 's/$/\r/' | iconv -f UTF-8 -t CP949 >"$tmp"
cat "$tmp" >"$ini"
