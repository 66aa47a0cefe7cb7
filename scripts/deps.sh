#!/usr/bin/env bash
# Makes sure the Debian packages a step needs are installed.
# Usage: scripts/deps.sh demo|tests
# As root it installs what is missing; otherwise it prints the one apt-get
# command to run and fails.
set -euo pipefail

build=(g++ cmake ninja-build pkg-config libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
       libepoxy-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-liberation2 libstb-dev
       libtinyxml2-dev libgtest-dev libgmock-dev libbenchmark-dev libassimp-dev)
tests=(clang-14 libclang-rt-14-dev assimp-testmodels)

case "${1:-tests}" in
  demo) wanted=("${build[@]}") ;;
  tests) wanted=("${build[@]}" "${tests[@]}") ;;
  *) echo "usage: $0 demo|tests" >&2; exit 2 ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "Missing Debian packages. Run as root:" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi
