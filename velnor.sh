#!/usr/bin/env bash
# Velnor's one entry point for developers and CI. Every command installs what it
# needs first, so each works on a fresh Debian machine. `./velnor.sh` alone prints
# the usage, made from the commands below: each is a branch of the `case`, with its
# arguments and what it does in a `#:` comment on its label line ("ARGUMENTS -- TEXT").
set -euo pipefail
started_in=$PWD
cd "$(dirname "$0")"
repository=$PWD

jobs=$(nproc)

configure() { # folder, then cmake options
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -Wno-dev -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
}

build_release() {
    configure build/release -DCMAKE_BUILD_TYPE=Release -DVELNOR_WERROR=ON
    ninja -C build/release "$@"
}

# The app for WebAssembly in build/web/site: its libraries from Debian's source packages, built once
# into a cache outside the clone (scripts/web/deps.sh), and the assets the release build made.
build_web() {
    build_release velnor_assets
    local deps
    deps=$(scripts/web/deps.sh)
    (
        export NODE_PATH=/usr/share/nodejs PKG_CONFIG_PATH=
        export PKG_CONFIG_LIBDIR=$deps/prefix/lib/pkgconfig:$deps/prefix/share/pkgconfig
        configure build/web -DCMAKE_TOOLCHAIN_FILE="$(em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake" \
            -DCMAKE_BUILD_TYPE=Release -DVELNOR_BUILD_TESTS=OFF -DVELNOR_BUILD_BENCH=OFF \
            -DCMAKE_PREFIX_PATH="$deps/prefix" -DCMAKE_FIND_ROOT_PATH="$deps/prefix" -DOPENSSL_ROOT_DIR="$deps/prefix" \
            -DVELNOR_BUILT_ASSETS="$repository/build/release/assets" -DVELNOR_WEB_ICU_DATA="$deps/prefix/share/icu"
        ninja -C build/web
    )
}

# The web build in a real headless Chromium (tests/web), its driver installed from the lock file.
web_test() {
    build_web
    (cd tests/web && npm ci --no-audit --no-fund >/dev/null && node --test)
}

# The fuzz targets, with clang and the sanitizers, each run for a bounded time.
fuzz() { # seconds for each target
    configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DVELNOR_FUZZ=ON \
        -DVELNOR_BUILD_TESTS=OFF -DVELNOR_BUILD_BENCH=OFF
    ninja -C build/fuzz fuzz
    scripts/fuzz.sh "$1" "$jobs" build/fuzz
}

# A long session in minutes, then the app killed at random moments; both on the release build.
faults() { # build folder
    python3 scripts/soak.py "$1/app/velnor" "$1/tools/velnor-tool" "$1/soak" --days 3
    python3 scripts/kill_loop.py "$1/app/velnor" "$1/tools/velnor-tool" "$1/kill-loop" --kills 50
}

run_tests() { # build folder
    ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout 300
}

lint() {
    local bad=0
    while IFS= read -r file; do
        clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || { echo "not formatted: $file" >&2; bad=1; }
    done < <(git ls-files '*.cpp' '*.h')
    # Layers: includes, definitions and CMake's targets (from its file API) against the README's table.
    mkdir -p build/lint/.cmake/api/v1/query
    touch build/lint/.cmake/api/v1/query/codemodel-v2
    configure build/lint -DVELNOR_BUILD_TESTS=OFF -DVELNOR_BUILD_BENCH=OFF
    python3 scripts/check_layers.py . build/lint >&2 || bad=1
    # The web build's C++ library (emscripten's) has no std::ranges algorithms or views.
    if git grep -nE 'std::(ranges|views)::' -- '*.cpp' '*.h' ':!tests' ':!fuzz' ':!bench' >&2; then
        echo "velnor.sh: the web build's C++ library lacks std::ranges; use the iterator algorithms" >&2
        bad=1
    fi
    return $bad
}

command=${1:-}
[ $# -gt 0 ] && shift
usage() {
    echo "Usage: ./velnor.sh COMMAND [ARGUMENTS]"
    echo
    sed -nE 's/^([a-z][a-z-]*)\)[[:space:]]*(#:[[:space:]]*(.*[^[:space:]])?[[:space:]]*--[[:space:]]+(.*))?$/\1\x1f\3\x1f\4/p' \
        "$repository/velnor.sh" | while IFS=$'\x1f' read -r name arguments text; do
        printf '  %-40s %s\n' "./velnor.sh $name${arguments:+ $arguments}" "$text"
    done
}

case "$command" in
run) #: [velnor options] -- build velnor and velnor-tool, start the app (paths are from where you are)
    scripts/setup.sh
    build_release velnor velnor-tool
    cd "$started_in"
    exec "$repository/build/release/app/velnor" "$@"
    ;;
tool) #: [velnor-tool arguments] -- build and run the support tool
    scripts/setup.sh
    build_release velnor-tool
    cd "$started_in"
    exec "$repository/build/release/tools/velnor-tool" "$@"
    ;;
test) #: -- lint, then build and run every test: release (and its install), web, ASan + UBSan, fuzz, soak
    scripts/setup.sh
    echo "velnor.sh: $(df -h --output=avail . | tail -1 | tr -d ' ') free on this disk" >&2
    lint
    build_release
    run_tests build/release
    scripts/install_check.sh build/release build/release/install-check
    web_test
    configure build/sanitize -DCMAKE_BUILD_TYPE=Debug -DVELNOR_WERROR=ON -DVELNOR_SANITIZE=ON -DVELNOR_BUILD_BENCH=OFF
    ninja -C build/sanitize
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_tests build/sanitize
    # 15 s a target keeps the whole run, web build included, near 45 minutes on two cores with cold
    # caches; longer runs: ./velnor.sh fuzz
    fuzz 15
    faults build/release
    ;;
web) #: [PORT] -- build the app for WebAssembly and serve it on localhost (port 8080)
    scripts/setup.sh
    build_web
    exec python3 scripts/web/serve.py build/web/site --port "${1:-8080}"
    ;;
fuzz) #: [SECONDS] -- build the fuzz targets and run each SECONDS (600)
    scripts/setup.sh
    fuzz "${1:-600}"
    ;;
bench) #: [benchmark options] -- build and run the benchmarks
    scripts/setup.sh
    build_release
    for program in build/release/bench/bench_*; do
        [ -x "$program" ] && "$program" "$@"
    done
    ;;
lint) #: -- check the formatting and the layers of every C++ file
    scripts/setup.sh
    lint
    ;;
"" | help | -h | --help)
    usage
    ;;
*)
    echo "velnor.sh: unknown command \"$command\"" >&2
    usage >&2
    exit 2
    ;;
esac
