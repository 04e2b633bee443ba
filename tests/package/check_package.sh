#!/usr/bin/env bash
# The Debian package as a user gets it: unpacked into a scratch root with dpkg -x, its
# file list and control fields checked, and korvo-cli run from it.
# Usage: check_package.sh BUILD_DIR VERSION WITH_GUI(ON|OFF)
set -euo pipefail
build=$1 version=$2 gui=$3
arch=$(dpkg --print-architecture)
deb="$build/korvo_${version}_${arch}.deb"
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$deb" ] || fail "no package $deb (cmake --build $build --target package)"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"

expected=(
  usr/bin/korvo-cli
  usr/share/man/man1/korvo-cli.1.gz
  usr/share/korvo/examples/sample.dat
  usr/share/doc/korvo/copyright
  usr/share/doc/korvo/changelog.gz
)
if [ "$gui" = ON ]; then
  expected+=(
    usr/bin/korvo
    usr/share/man/man1/korvo.1.gz
    usr/share/applications/korvo.desktop
    usr/share/icons/hicolor/scalable/apps/korvo.svg
    usr/share/icons/hicolor/256x256/apps/korvo.png
    usr/share/metainfo/com.norvane.korvo.metainfo.xml
  )
fi
for f in "${expected[@]}"; do
  [ -f "$root/$f" ] || fail "missing /$f"
done
# Nothing but what belongs to the program: no test programs, no static libraries, no headers.
unexpected=$(cd "$root" && find . -type f | sed 's|^\./||' | grep -Ev '^usr/(bin/korvo(-cli)?|share/(man/man1/korvo(-cli)?\.1\.gz|applications/korvo\.desktop|icons/hicolor/[^/]+/apps/korvo\.(svg|png)|korvo/examples/sample\.dat|doc/korvo/(copyright|changelog\.gz)|metainfo/com\.norvane\.korvo\.metainfo\.xml))$' || true)
[ -z "$unexpected" ] || fail "files that do not belong in the package: $unexpected"

# Every subcommand has its part in the manual page.
page=$(gzip -dc "$root/usr/share/man/man1/korvo-cli.1.gz")
for cmd in defaults check diff ports upload download import send tones sim demo; do
  grep -q "^\.B korvo-cli $cmd" <<<"$page" || fail "korvo-cli.1 has no synopsis for $cmd"
  grep -q "^\.B $cmd\$" <<<"$page" || fail "korvo-cli.1 does not describe $cmd"
done
for section in "EXIT STATUS" FILES ENVIRONMENT; do
  grep -q "^\.SH $section" <<<"$page" || fail "korvo-cli.1 has no $section section"
done
# Options the synopses must show; a synopsis runs from its .B line to the next .br.
synopsis() { awk -v cmd="$1" '$0 == ".B korvo-cli " cmd {on=1} on && /^\.br/ {exit} on' <<<"$page"; }
for want in "upload:--save" "upload:--firmware" "upload:--rtc" "download:--ignore-addresses" \
            "import:--ignore-addresses" "defaults:--force" "download:--force" "import:--force"; do
  cmd=${want%%:*} opt=${want#*:}
  synopsis "$cmd" | grep -qF -- "${opt//-/\\-}" || fail "the synopsis of $cmd lacks $opt"
done
grep -q '^\.B 130$' <<<"$page" || fail "korvo-cli.1 does not list exit status 130"
for var in KORVO_DEV_ROOT KORVO_SYS_ROOT; do
  grep -q "^\.B $var" <<<"$page" || fail "korvo-cli.1 does not describe $var"
done

# The licence statement and the changelog, whose latest entry is this version.
grep -q '^License: GPL-3.0-or-later' "$root/usr/share/doc/korvo/copyright" || fail "copyright states no licence"
changelog=$(mktemp)
gzip -dc "$root/usr/share/doc/korvo/changelog.gz" >"$changelog"
[ "$(dpkg-parsechangelog -l "$changelog" -S Version)" = "$version" ] || fail "the changelog's latest entry is not $version"
rm -f "$changelog"

# The run-time dependencies: the libraries the programs link, and Qt's window-system plugins.
depends=$(dpkg-deb -f "$deb" Depends)
# libgensio4 and libssl3: the network serial ports.
for lib in libc6 libstdc++6 libasound2 libgensio4 libssl3; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
if [ "$gui" = ON ]; then
  for lib in libqt6widgets6 qt6-qpa-plugins; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
  done
  grep -q '^Exec=korvo %f$' "$root/usr/share/applications/korvo.desktop" || fail "the desktop entry passes no file"
  # Clean means no error, no warning and no hint.
  out=$(desktop-file-validate "$root/usr/share/applications/korvo.desktop" 2>&1) || fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate: $out"
  out=$(appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/com.norvane.korvo.metainfo.xml" 2>&1) ||
    fail "appstreamcli validate: $out"
  grep -q '^[EWI]:' <<<"$out" && fail "appstreamcli validate: $out"
fi

# The tool runs from the unpacked tree.
help=$("$root/usr/bin/korvo-cli" --help) || fail "korvo-cli --help failed"
grep -q upload <<<"$help" || fail "korvo-cli --help lists no upload"
version_out=$("$root/usr/bin/korvo-cli" --version)
[ "$version_out" = "$(cd "$build" && ./src/korvo-cli --version)" ] || fail "version $version_out"
echo "package $deb: ${#expected[@]} files checked; Depends: $depends"
