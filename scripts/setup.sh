#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Idempotent and quiet: packages already present are skipped.
set -euo pipefail

packages=(
  build-essential g++ clang libclang-rt-dev cmake ninja-build pkg-config clang-format ccache
  libsdl2-dev libsdl2-image-dev libfreetype-dev libharfbuzz-dev libicu-dev libhyphen-dev hyphen-en-us
  nlohmann-json3-dev libssl-dev libpcre2-dev libspdlog-dev libfmt-dev
  libespeak-ng-dev
  libgtest-dev libgmock-dev libbenchmark-dev valgrind
  fonts-noto-core fonts-inter xdg-utils tzdata
  openssl python3
  dpkg-dev file desktop-file-utils xvfb xauth openbox xdotool
  emscripten icu-devtools chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# The browser tests' driver is installed with npm (tests/web/package.json), which a machine may
# have from elsewhere with its own Node.js.
command -v npm >/dev/null || missing+=(nodejs npm)

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

# The web build's libraries are built from Debian's source packages (scripts/web/deps.sh): a
# deb-src list for the same archive as the machine's own list.
source_list=/etc/apt/sources.list.d/velnor-deb-src.sources
sources_changed=false
if [ ! -f "$source_list" ] && ! apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Version'; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | "${sudo_cmd[@]}" tee "$source_list" >/dev/null
  else
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/velnor-deb-src.list >/dev/null
  fi
  sources_changed=true
fi

[ ${#missing[@]} -eq 0 ] && [ "$sources_changed" = false ] && exit 0
[ ${#missing[@]} -gt 0 ] && echo "Installing: ${missing[*]}" >&2
"${sudo_cmd[@]}" apt-get update -qq >/dev/null
[ ${#missing[@]} -eq 0 ] || "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
