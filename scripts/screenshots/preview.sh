#!/usr/bin/env bash
# Shows the first page of a document in the page preview and writes the picture to
# build/preview-document.png (and the placeholder page to build/preview-placeholder.png).
# Usage: scripts/screenshots/preview.sh [document.pdf]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
"$top/scripts/build" >/dev/null
document=${1:-}
[ -n "$document" ] && document=$(realpath "$document")
cd "$top/build"
VOZIVO_SCREENSHOT_PDF="$document" xvfb-run -a -s "-screen 0 1280x1024x24" \
  tests/ui_tests --gtest_filter='PDFPreviewCtrl.ScreenshotShowsTheRenderedPage'
echo "written: $top/build/preview-document.png $top/build/preview-placeholder.png"
