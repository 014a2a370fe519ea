#!/usr/bin/env bash
# Builds the Debian package from the finished build, unpacks it into a
# temporary root and checks it the way a desktop would use it: the program,
# its desktop entry, its icons and its metainfo where the desktop looks, the
# files valid, and the libraries it needs declared.
#   debian_package_test.sh BUILD-DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$(find "$work/out" -maxdepth 1 -name '*.deb')
[[ $(basename "$deb") == quillmere-linux-amd64.deb ]] || fail "package file is '$deb'"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libwebkit2gtk-4.1-0 libgtk-3-0 libbrotli xdg-utils; do
  [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
[[ $(dpkg-deb -f "$deb" Package) == quillmere ]] || fail "package name"

root=$work/root
dpkg-deb -x "$deb" "$root"
app=com.quillmere.app
[[ -x $root/usr/bin/quillmere ]] || fail "no executable /usr/bin/quillmere"
desktop=$root/usr/share/applications/$app.desktop
metainfo=$root/usr/share/metainfo/$app.metainfo.xml
[[ -f $desktop ]] || fail "no desktop entry"
[[ -f $metainfo ]] || fail "no metainfo"

# The entry starts the packaged program and names the packaged icon.
grep -qx 'Exec=quillmere' "$desktop" || fail "Exec is not the packaged program"
grep -qx "Icon=$app" "$desktop" || fail "Icon is not $app"

# Every size is a PNG of that size; the scalable one is SVG.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }
for size in 16 22 24 32 48 64 128 256 512; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/$app.png
  if [[ ! -f $icon ]]; then fail "no ${size}px icon"; continue; fi
  [[ $(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "${size}px icon is not a PNG"
  [[ $(png_size "$icon") == "${size}x${size}" ]] || fail "${size}px icon is $(png_size "$icon")"
done
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/$app.svg" || fail "no scalable icon"

desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli validate"
grep -q "version=\"$(dpkg-deb -f "$deb" Version)\"" "$metainfo" || fail "metainfo release is not the package version"

# Every library the program links against is on this machine, which has what Depends names.
if ldd "$root/usr/bin/quillmere" | grep -q 'not found'; then fail "unresolved libraries"; fi

if ((failures)); then echo "$failures check(s) failed"; exit 1; fi
echo "package $(basename "$deb") $(dpkg-deb -f "$deb" Version): all checks passed"
