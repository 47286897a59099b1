#!/usr/bin/env bash
# Writes PNGs of the skinned main window in its three modes, of the progress bar and of the success
# dialog into the folder given (default build/screenshots), on a virtual display.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
out=$(realpath -m "${1:-$top/build/screenshots}")
mkdir -p "$out"
"$top/scripts/build" >/dev/null
VOZIVO_SCREENSHOT_DIR="$out" xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$top/build/tests/ui_tests" --gtest_filter='SkinScreenshots.*'
ls "$out"/skin-*.png
