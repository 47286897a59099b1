#!/usr/bin/env bash
# Builds the fuzz targets with clang and the sanitizers in build-fuzz/ and runs each one for a
# set time (seconds, default 600) on a copy of its seed corpus. A crash leaves its input in
# build-fuzz/crashes/<target>/; copy it into fuzz/corpus/<target>/ to keep it as a test.
#   scripts/fuzz.sh [seconds] [target ...]      (targets: bmp, jpg, ...; default every fuzz/**/fuzz_*.cpp)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
shift || true
targets=("$@")
cd "$top"
scripts/install-deps
scripts/install-deps scripts/deps-fuzz.txt
if [ ${#targets[@]} -eq 0 ]; then
  for source in $(find fuzz -name 'fuzz_*.cpp' | sort); do
    name=$(basename "$source" .cpp)
    targets+=("${name#fuzz_}")
  done
fi
# qpdf 11.3's headers do not compile with clang against GCC 12's C++20 library (a vector of an
# incomplete type, whose members C++20 makes constexpr); GCC 11's library headers do.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -g -O1"
flags="$flags -nostdinc++ -isystem /usr/include/c++/11 -isystem /usr/include/x86_64-linux-gnu/c++/11"
if [ ! -f build-fuzz/build.ninja ]; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
fi
status=0
for t in "${targets[@]}"; do
  cmake --build build-fuzz -j"${JOBS:-3}" --target "fuzz_$t"
  work=build-fuzz/corpus/$t
  crashes=build-fuzz/crashes/$t
  mkdir -p "$work" "$crashes"
  cp -n fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true
  echo "fuzzing $t for $seconds s"
  if ! build-fuzz/bin/fuzz_"$t" "$work" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -max_len=65536 -artifact_prefix="$crashes/" -print_final_stats=1; then
    echo "fuzz_$t found a crash: see $crashes" >&2
    status=1
  fi
done
exit $status
