#!/usr/bin/env bash
# Installs a build folder to a temporary prefix, moves the prefix, and runs the installed velnor
# headless from a folder of its own: the hall must open with its covers and a picture of it must
# be written, with nothing taken from the source tree or the build folder. Then packs the build
# as a Debian package and checks what it holds and depends on.
#   scripts/install_check.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$(realpath "$1")
work=$2
rm -rf "$work"
mkdir -p "$work/elsewhere"
work=$(realpath "$work")

cmake --install "$build" --prefix "$work/staged" >/dev/null
# The installed program finds its assets relative to itself, so a moved prefix still works.
mv "$work/staged" "$work/prefix"
for file in bin/velnor bin/velnor-tool share/applications/velnor.desktop \
    share/icons/hicolor/scalable/apps/velnor.svg share/velnor/assets/config/books.txt \
    share/velnor/assets/Atlas/atlas1.png; do
    [ -f "$work/prefix/$file" ] || { echo "install_check: the install has no $file" >&2; exit 1; }
done
desktop-file-validate "$work/prefix/share/applications/velnor.desktop"
# Every book's chapters and covers are there, the made ones included.
"$work/prefix/bin/velnor-tool" catalogue check "$work/prefix/share/velnor/assets"

cd "$work/elsewhere"
printf '3.5 tree hall.json\n3.5 shot hall.png\n3.6 quit\n' >hall.txt
"$work/prefix/bin/velnor" --headless --data-dir "$work/data" --input hall.txt
python3 - <<'PY'
import json, sys
tree = json.load(open("hall.json"))
active = {node["name"] for node in tree["nodes"] if node["active"]}
covers = [node for node in tree["nodes"] if node["active"] and node.get("image", {}).get("sprite", "").startswith("cover")]
if "UIHall" not in active or not covers:
    sys.exit("install_check: the installed velnor did not show the hall with its covers")
PY
[ -s hall.png ] || { echo "install_check: no picture of the hall" >&2; exit 1; }
"$work/prefix/bin/velnor" --version >/dev/null

cd "$build"
cpack -G DEB -B "$work/package" >/dev/null
deb=$(ls "$work"/package/velnor_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libsdl2-2.0-0 libsdl2-image-2.0-0 libfreetype6 fonts-noto-core fonts-inter hyphen-en-us tzdata \
    xdg-utils; do
    grep -q "$needed" <<<"$depends" || { echo "install_check: the package does not depend on $needed" >&2; exit 1; }
done
dpkg-deb -c "$deb" >"$work/package/contents.txt"
grep -q '\./usr/bin/velnor$' "$work/package/contents.txt" || { echo "install_check: the package has no velnor" >&2; exit 1; }
echo "install_check: the installed velnor opened the hall; $(basename "$deb") depends on $depends"
