#!/usr/bin/env bash
# Checks the headers of an installed package: each compiles on its own with the
# flags the package's pkg-config file gives (so a public header that includes
# one left out of the package fails), and none includes the system libraries
# below the platform wall.
set -euo pipefail
prefix=$1
include=$prefix/include
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}
cflags=$(pkg-config --cflags zelcore)
cxx=${CXX:-c++}

wall='#[[:space:]]*include[[:space:]]*<(SDL|epoxy/|GL/|EGL/|stb_|tinyxml2|ft2build|freetype|fontconfig/)'
if grep -rlE "$wall" "$include/zelcore"; then
  echo "installed headers above name the system libraries below the platform wall" >&2
  exit 1
fi

count=$(find "$include/zelcore" -name '*.h' | wc -l)
find "$include/zelcore" -name '*.h' -printf '%P\n' | sort |
  xargs -P "$(nproc)" -I{} sh -c \
    'printf "#include <zelcore/%s>\n" "$1" | '"$cxx"' -std=c++20 -Wall -Wextra -Werror '"$cflags"' -fsyntax-only -x c++ - ||
       { echo "installed header zelcore/$1 does not compile on its own" >&2; exit 255; }' _ {}
echo "$count installed headers compile on their own"
