#!/usr/bin/env bash
# Builds and runs every test: the suite in a normal build (warnings are errors),
# the fuzz targets for a bounded time, the installed package from a consumer
# project, and the suite once more under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
fuzz_seconds=${ZELCORE_FUZZ_SECONDS:-30}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ZELCORE_QUIET_DEBUG=1

bash scripts/deps.sh tests

echo "== build and test"
cmake -S . -B build/tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELCORE_WERROR=ON
cmake --build build/tests -j "$jobs"
(cd build/tests && ctest --output-on-failure -j "$jobs" --timeout 300)

echo "== fuzz targets, ${fuzz_seconds}s each"
CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELCORE_FUZZ=ON -DBUILD_SHARED_LIBS=OFF -DZELCORE_BUILD_TESTS=OFF -DZELCORE_BUILD_BENCH=OFF \
  -DZELCORE_BUILD_EXAMPLES=OFF -DZELCORE_BUILD_TOOLS=OFF
cmake --build build/fuzz -j "$jobs"
pids=()
for fuzzer in build/fuzz/fuzz/fuzz_*; do
  [[ -x "$fuzzer" ]] || continue
  name=${fuzzer##*/fuzz_}
  work=build/fuzz/run/$name
  rm -rf "$work" && mkdir -p "$work/corpus"
  [[ -d fuzz/corpus/$name ]] && cp -r "fuzz/corpus/$name/." "$work/corpus/"
  (cd "$work" && "$root/$fuzzer" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=0 \
     corpus >log.txt 2>&1 || { cat log.txt; exit 1; }) &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
echo "fuzz targets clean"

echo "== installed package"
rm -rf build/install
cmake --install build/tests --prefix "$root/build/install" >/dev/null
bash scripts/check-installed-headers.sh "$root/build/install"
cmake -S examples/package_consumer -B build/consumer -G Ninja -DCMAKE_PREFIX_PATH="$root/build/install"
cmake --build build/consumer
LD_LIBRARY_PATH="$root/build/install/lib" build/consumer/consumer

echo "== sanitizers"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELCORE_SANITIZE=ON \
  -DZELCORE_BUILD_BENCH=OFF -DZELCORE_BUILD_EXAMPLES=OFF -DZELCORE_BUILD_TOOLS=OFF
cmake --build build/asan -j "$jobs"
(cd build/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j "$jobs" --timeout 600)
