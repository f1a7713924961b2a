#!/usr/bin/env bash
# Builds the web build's libraries for WebAssembly from Debian's own source packages, once, into a
# cache folder outside the clone keyed by the packages' versions and this script; a second run with
# the same versions reuses it. Prints the folder (its prefix/ holds the libraries) on stdout.
#
#   scripts/web/deps.sh [CACHE_DIR]     default: $VELNOR_CACHE, else ~/.cache/velnor
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache_root=${1:-${VELNOR_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velnor}}
export NODE_PATH=/usr/share/nodejs # Debian's emscripten finds its JavaScript modules there

# Source package, then the version that `apt-get source` brings.
sources=(libsdl2 libsdl2-image freetype harfbuzz pcre2 openssl fmtlib spdlog nlohmann-json3 icu hyphen)
version_of() { apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -V | tail -1; }

key_text="emscripten $(dpkg-query -W -f='${Version}' emscripten) $(sha256sum "$0" | cut -c1-16)"
for s in "${sources[@]}"; do
    v=$(version_of "$s")
    [ -n "$v" ] || { echo "deps.sh: no source package $s (is the deb-src list in place? scripts/setup.sh web)" >&2; exit 1; }
    key_text+=" $s=$v"
done
key=$(echo "$key_text" | sha256sum | cut -c1-16)
dir=$cache_root/web-deps/$key
if [ -f "$dir/done" ]; then
    echo "$dir"
    exit 0
fi

jobs=$(nproc)
prefix=$dir/prefix
src=$dir/src
rm -rf "$dir"
mkdir -p "$prefix" "$src"
echo "$key_text" >"$dir/versions"
log=$dir/build.log
# pkg-config looks in the prefix alone, never at the build machine's own libraries.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig:$prefix/share/pkgconfig PKG_CONFIG_PATH=
echo "deps.sh: building the web libraries into $dir (log: $log)" >&2

fetch() { # source package; prints its unpacked folder
    mkdir -p "$src/$1"
    (cd "$src/$1" && apt-get source -qq "$1" >>"$log" 2>&1)
    find "$src/$1" -maxdepth 1 -mindepth 1 -type d | head -1
}

emcmake_build() { # source folder, then cmake options
    local from=$1
    shift
    emcmake cmake -S "$from" -B "$from/wasm" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
        -DBUILD_SHARED_LIBS=OFF "$@" >>"$log" 2>&1
    ninja -C "$from/wasm" -j "$jobs" install >>"$log" 2>&1
}

step() { echo "deps.sh: $1" >&2; }

step "SDL2"
emcmake_build "$(fetch libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
step "SDL2_image"
emcmake_build "$(fetch libsdl2-image)" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_INSTALL=ON
# Its CMake build installs no pkg-config file; the app finds it by one.
cat >"$prefix/lib/pkgconfig/SDL2_image.pc" <<EOF
prefix=$prefix
Name: SDL2_image
Description: image loading library for SDL2
Version: $(version_of libsdl2-image)
Requires: sdl2
Libs: -L\${prefix}/lib -lSDL2_image
Cflags: -I\${prefix}/include/SDL2
EOF
step "FreeType"
emcmake_build "$(fetch freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
step "HarfBuzz"
emcmake_build "$(fetch harfbuzz)" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
    -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF
step "PCRE2"
emcmake_build "$(fetch pcre2)" -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_JIT=OFF
step "fmt, spdlog, nlohmann-json"
emcmake_build "$(fetch fmtlib)" -DFMT_DOC=OFF -DFMT_TEST=OFF
emcmake_build "$(fetch spdlog)" -DSPDLOG_FMT_EXTERNAL=ON -DSPDLOG_BUILD_EXAMPLE=OFF -DSPDLOG_BUILD_TESTS=OFF
emcmake_build "$(fetch nlohmann-json3)" -DJSON_BuildTests=OFF

# OpenSSL: libcrypto only, no threads or assembly; randomness from the browser through /dev/urandom.
step "OpenSSL (libcrypto)"
openssl_src=$(fetch openssl)
(
    cd "$openssl_src"
    CC=emcc AR=emar RANLIB=emranlib ./Configure linux-generic32 no-asm no-threads no-shared no-dso \
        no-engine no-async no-sock no-tests no-ui-console --with-rand-seed=devrandom \
        --prefix="$prefix" --libdir=lib >>"$log" 2>&1
    make -j "$jobs" build_generated >>"$log" 2>&1
    make -j "$jobs" libcrypto.a >>"$log" 2>&1
    mkdir -p "$prefix/include" "$prefix/lib"
    cp -r include/openssl "$prefix/include/"
    cp libcrypto.a "$prefix/lib/"
)

# ICU: the common library alone (line breaking), and a data file with only the English line-break
# rules, 78 KB of the 31 MB whole; the app finds it in /icu of the page's files (velnor.data).
step "ICU (common library, line-break data)"
icu_src=$(fetch icu)/source
mkdir -p "$src/icu-build" "$prefix/include/unicode" "$prefix/share/icu"
cat >"$src/icu-build/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(icu_common CXX)
file(GLOB sources $icu_src/common/*.cpp)
add_library(icuuc STATIC \${sources} $icu_src/stubdata/stubdata.cpp)
target_include_directories(icuuc PRIVATE $icu_src/common)
target_compile_definitions(icuuc PRIVATE U_COMMON_IMPLEMENTATION U_STATIC_IMPLEMENTATION
    U_ICU_DATA_DEFAULT_DIR="/icu")
set_target_properties(icuuc PROPERTIES CXX_STANDARD 17)
install(TARGETS icuuc ARCHIVE DESTINATION lib)
EOF
emcmake_build "$src/icu-build"
cp "$icu_src"/common/unicode/*.h "$prefix/include/unicode/"
icu_version=$(sed -n 's/^#define U_ICU_VERSION_SHORT "\(.*\)"/\1/p' "$icu_src/common/unicode/uvernum.h")
cat >"$prefix/lib/pkgconfig/icu-uc.pc" <<EOF
prefix=$prefix
Name: icu-uc
Description: ICU's common library (line breaking)
Version: $(version_of icu)
Libs: -L\${prefix}/lib -licuuc
Cflags: -I\${prefix}/include -DU_STATIC_IMPLEMENTATION
EOF
mkdir -p "$src/icu-data/brkitr"
printf '%s\n' brkitr/res_index.res brkitr/root.res brkitr/en.res brkitr/en_US.res brkitr/line.brk \
    brkitr/line_normal.brk brkitr/line_loose.brk >"$src/icu-data/items.txt"
# icupkg takes a list of items from a .txt file beside them. The root's other break rules and
# dictionaries are left out on purpose.
(
    cd "$src/icu-data"
    icupkg -d . -x items.txt "$icu_src/data/in/icudt${icu_version}l.dat"
    icupkg --ignore-deps -s . -a items.txt new "$prefix/share/icu/icudt${icu_version}l.dat"
) >>"$log" 2>&1

step "libhyphen"
hyphen_src=$(fetch hyphen)
emcc -O2 -c "$hyphen_src/hyphen.c" -o "$src/hyphen.o" >>"$log" 2>&1
emcc -O2 -c "$hyphen_src/hnjalloc.c" -o "$src/hnjalloc.o" >>"$log" 2>&1
emar rcs "$prefix/lib/libhyphen.a" "$src/hyphen.o" "$src/hnjalloc.o"
cp "$hyphen_src/hyphen.h" "$prefix/include/"

rm -rf "$src"
touch "$dir/done"
# Older builds of other versions are left for their own checkouts; only this one is printed.
echo "$dir"
