#!/usr/bin/env bash
# Builds the library and runs the demo game on a character of assimp's
# samples, converted by zelconv. Without a display it runs headless on SDL's
# offscreen driver and saves what it drew.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/deps.sh demo

cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELCORE_BUILD_TESTS=OFF -DZELCORE_BUILD_BENCH=OFF
cmake --build build/demo -j "$(nproc)"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  export SDL_VIDEODRIVER=offscreen
fi
run=build/demo/run
mkdir -p "$run"
cp -r data/. "$run/"
# The character comes from the system's package at every run, never from
# the repository: assimp's Wuson, skinned, with its walk among its animations.
model=/usr/share/assimp/models/X/Testwuson.X
if [[ ! -f "$model" ]]; then
  echo "run-demo: $model is missing (Debian package assimp-testmodels)" >&2
  exit 1
fi
build/demo/tools/zelconv/zelconv --animated "$model" "$run/Wuson.zel"
cd "$run"
"$root/build/demo/examples/zeldemo" --model Wuson.zel --animation Wuson_Walk "$@"
echo "demo finished: its log is $(pwd)/demo_log.html, its last frame $(pwd)/demo.png"
