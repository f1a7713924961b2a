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
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq >/dev/null
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
