#!/usr/bin/env bash
# Packaging checks on a finished build: the library exports exactly the API, an installed torv
# builds the examples through its CMake package and through pkg-config, the installed command
# runs, and torv embeds into another project with add_subdirectory and with FetchContent.
#
#   tests/consumer/check_packaging.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=${1:?usage: check_packaging.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
page=examples/page.html

# Runs a command and checks that its output holds the pattern.
expect_output() {
  local pattern=$1 output
  shift
  output=$("$@")
  grep -q -e "$pattern" <<<"$output" || { echo "no '$pattern' in the output of $*" >&2; exit 1; }
}

echo "-- exported symbols match the public headers"
# Every public header but export.h, which defines TORV_API itself.
headers=$(find include/torv -name '*.h' ! -name export.h | sort | paste -sd ';')
cmake -DLIBRARY="$build/src/libtorv.so" -DHEADERS="$headers" -P cmake/CheckExports.cmake

echo "-- install into a temporary prefix"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
expect_output '<b><i>Bakery</i></b>' "$prefix/bin/torv" format "$page"

echo "-- examples against the installed CMake package"
cmake -S examples -B "$work/examples" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/examples" >/dev/null
expect_output "link: /menu#spelt" "$work/examples/torv_quick_start_c" "$page"
expect_output "link: /menu#spelt" "$work/examples/torv_quick_start_cpp" "$page"

echo "-- examples against the installed pkg-config file"
PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name torv.pc)")
export PKG_CONFIG_PATH
read -r -a flags <<<"$(pkg-config --cflags --libs torv)"
cc -std=c99 -Wall -Werror examples/quick_start.c "${flags[@]}" -o "$work/quick_start_c"
c++ -std=c++17 -Wall -Werror examples/quick_start.cpp "${flags[@]}" -o "$work/quick_start_cpp"
libdir=$(pkg-config --variable=libdir torv)
expect_output "link: /menu#spelt" env LD_LIBRARY_PATH="$libdir" "$work/quick_start_c" "$page"
expect_output "link: /menu#spelt" env LD_LIBRARY_PATH="$libdir" "$work/quick_start_cpp" "$page"

for embedding in subdirectory fetchcontent; do
  echo "-- embedded with $embedding"
  shared=OFF
  [ "$embedding" = fetchcontent ] && shared=ON
  cmake -S tests/consumer -B "$work/consumer-$embedding" -DTORV_SOURCE_DIR="$PWD" \
    -DTORV_EMBEDDING="$embedding" -DBUILD_SHARED_LIBS="$shared" >/dev/null
  cmake --build "$work/consumer-$embedding" -j "$(nproc)" >/dev/null
  ctest --test-dir "$work/consumer-$embedding" --output-on-failure
done
