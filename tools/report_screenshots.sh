#!/usr/bin/env bash
# The README's screenshots of the two examples' reports (docs/report-*.png)
# and its volume picture (docs/TK_volume.svg), made again by the built
# tkcell in headless Chromium at 1,280 px.
#   tools/report_screenshots.sh [TKCELL]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tkcell=${1:-$root/build/release/tkcell}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/temperature" "$work/pressure"
cp "$root"/examples/*.x "$root"/examples/series.buf "$work/temperature/"
cp "$root"/examples/pressure/*.ins "$root"/examples/pressure/series.buf "$work/pressure/"
SOURCE_DATE_EPOCH=1767225600 "$tkcell" -q -C "$work/temperature" --expansion --svg --report series.buf \
  2>/dev/null
SOURCE_DATE_EPOCH=1767225600 "$tkcell" -q -C "$work/pressure" --series pressure --expansion --eos \
  --svg --report series.buf 2>/dev/null
cp "$work/temperature/TK_volume.svg" "$root/docs/TK_volume.svg"
flags=(--headless --disable-gpu --hide-scrollbars --no-first-run --user-data-dir="$work/profile")
# Chromium's sandbox does not run as root.
if [ "$(id -u)" -eq 0 ]; then flags+=(--no-sandbox); fi
for series in temperature pressure; do
  timeout 120 chromium "${flags[@]}" --window-size=1280,2600 \
    --screenshot="$root/docs/report-$series.png" "file://$work/$series/TK_report.html" \
    >/dev/null 2>&1
done
echo "docs/report-temperature.png, docs/report-pressure.png, docs/TK_volume.svg"
