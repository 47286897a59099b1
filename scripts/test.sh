#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (windows under a virtual display).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps"
"$top/scripts/build"
cd "$top/build"
exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$(nproc)" --timeout 600
