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
)
if [ "$gui" = ON ]; then
  expected+=(
    usr/bin/korvo
    usr/share/man/man1/korvo.1.gz
    usr/share/applications/korvo.desktop
    usr/share/icons/hicolor/scalable/apps/korvo.svg
    usr/share/icons/hicolor/256x256/apps/korvo.png
  )
fi
for f in "${expected[@]}"; do
  [ -f "$root/$f" ] || fail "missing /$f"
done
# Nothing but what belongs to the program: no test programs, no static libraries, no headers.
unexpected=$(cd "$root" && find . -type f | sed 's|^\./||' | grep -Ev '^usr/(bin/korvo(-cli)?|share/(man/man1/korvo(-cli)?\.1\.gz|applications/korvo\.desktop|icons/hicolor/[^/]+/apps/korvo\.(svg|png)|korvo/examples/sample\.dat))$' || true)
[ -z "$unexpected" ] || fail "files that do not belong in the package: $unexpected"

# Every subcommand has its part in the manual page.
page=$(gzip -dc "$root/usr/share/man/man1/korvo-cli.1.gz")
for cmd in defaults check diff upload download import send tones sim demo; do
  grep -q "^\.B korvo-cli $cmd" <<<"$page" || fail "korvo-cli.1 has no synopsis for $cmd"
  grep -q "^\.B $cmd\$" <<<"$page" || fail "korvo-cli.1 does not describe $cmd"
done
for section in "EXIT STATUS" FILES ENVIRONMENT; do
  grep -q "^\.SH $section" <<<"$page" || fail "korvo-cli.1 has no $section section"
done

# The run-time dependencies: the libraries the programs link, and Qt's window-system plugins.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libasound2; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
if [ "$gui" = ON ]; then
  for lib in libqt6widgets6 qt6-qpa-plugins; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
  done
  grep -q '^Exec=korvo %f$' "$root/usr/share/applications/korvo.desktop" || fail "the desktop entry passes no file"
fi

# The tool runs from the unpacked tree.
help=$("$root/usr/bin/korvo-cli" --help) || fail "korvo-cli --help failed"
grep -q upload <<<"$help" || fail "korvo-cli --help lists no upload"
version_out=$("$root/usr/bin/korvo-cli" --version)
[ "$version_out" = "$(cd "$build" && ./src/korvo-cli --version)" ] || fail "version $version_out"
echo "package $deb: ${#expected[@]} files checked; Depends: $depends"
