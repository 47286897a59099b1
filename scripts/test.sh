#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (windows under a virtual display).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps"
"$top/scripts/build"
cd "$top/build"
exec "$top/scripts/with-display" ctest --output-on-failure -j"$(nproc)" --timeout 600
