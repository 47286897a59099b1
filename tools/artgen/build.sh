#!/usr/bin/env bash
# Builds the skin generator and redraws resources/skins (needs a display: run under xvfb-run when
# there is none). The pictures are committed, so a normal build never runs this.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
g++ -std=c++20 -O1 -o "$out/artgen" "$top/tools/artgen/artgen.cpp" $(wx-config --cxxflags --libs core,base)
mkdir -p "$top/resources/skins"
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a "$out/artgen" "$top/resources/skins"
else
  "$out/artgen" "$top/resources/skins"
fi
ls "$top/resources/skins" | wc -l
