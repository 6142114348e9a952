#!/usr/bin/env bash
# Builds the installable Debian package from a product build (ZAV_TESTS=OFF:
# no test key, no stand-in installer) into build/zav-pos_<version>_<arch>.deb.
# Usage: tools/package-deb.sh [output-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=${1:-$ROOT/build}
RELEASE=$ROOT/build/release
VERSION=$(node -p "require('./package.json').version")
ARCH=$(dpkg --print-architecture)
ICON_SIZES=(16 24 32 48 64 128 256 512)

node tools/build-app.mjs
# The default build type (RelWithDebInfo), as every other build here; the
# binary is stripped below.
cmake -S . -B "$RELEASE" -G Ninja -DZAV_TESTS=OFF >/dev/null
cmake --build "$RELEASE" --target zav-pos

STAGE=$(mktemp -d)
chmod 0755 "$STAGE"
trap 'rm -rf "$STAGE"' EXIT
install -D -m 0755 "$RELEASE/zav-pos" "$STAGE/usr/bin/zav-pos"
strip --strip-unneeded "$STAGE/usr/bin/zav-pos"
install -D -m 0644 packaging/zav-pos.desktop "$STAGE/usr/share/applications/zav-pos.desktop"
install -D -m 0644 app/icons/zav-pos.svg "$STAGE/usr/share/icons/hicolor/scalable/apps/zav-pos.svg"
for size in "${ICON_SIZES[@]}"; do
  dir=$STAGE/usr/share/icons/hicolor/${size}x${size}/apps
  mkdir -p "$dir"
  rsvg-convert -w "$size" -h "$size" app/icons/zav-pos.svg -o "$dir/zav-pos.png"
  chmod 0644 "$dir/zav-pos.png"
done

mkdir -p "$STAGE/DEBIAN"
SIZE=$(du -sk --exclude=DEBIAN "$STAGE" | cut -f1)
cat >"$STAGE/DEBIAN/control" <<CONTROL
Package: zav-pos
Version: $VERSION
Architecture: $ARCH
Maintainer: ZAV POS <support@zav-pos.invalid>
Installed-Size: $SIZE
Depends: libc6, libstdc++6, libgtk-3-0, libwebkit2gtk-4.1-0, libsoup-3.0-0, libcurl4, libbrotli1, libcups2, cups-client, libsodium23, librsvg2-common, fonts-noto-color-emoji
Recommends: pkexec
Section: misc
Priority: optional
Description: point of sale and inventory for a small trading business
 ZAV POS sells by cartons and pieces, takes cash, digital and credit
 payments, prints receipts on office and thermal printers and keeps the
 back office: products, stock, customers, suppliers and reports. All
 business data stays on the shop's machine.
CONTROL

mkdir -p "$OUT"
DEB=$OUT/zav-pos_${VERSION}_${ARCH}.deb
dpkg-deb --root-owner-group --build "$STAGE" "$DEB" >/dev/null
echo "$DEB"
