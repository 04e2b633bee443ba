#!/usr/bin/env bash
# The accessibility test: the probe (korvo_a11y_probe) on an X server without a screen and
# on an AT-SPI bus of its own, and a11y_check.py reading what a screen reader would hear.
# Usage: a11y_check.sh PROBE SAMPLE.dat a11y_check.py
set -euo pipefail
probe=$1 sample=$2 check=$3
py=/usr/bin/python3
for need in dbus-run-session xvfb-run /usr/libexec/at-spi-bus-launcher; do
  command -v "$need" >/dev/null || { echo "missing: $need (scripts/setup.sh installs it)" >&2; exit 1; }
done
"$py" -c 'import pyatspi' || { echo "missing: python3-pyatspi (scripts/setup.sh installs it)" >&2; exit 1; }
# Every wait below has its own time-out; this one ends whatever is left.
exec timeout -k 10 540 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24 -nolisten tcp" bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  launcher=$!
  trap "kill $launcher 2>/dev/null || true" EXIT
  export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
  unset QT_SCALE_FACTOR QT_FONT_DPI
  "$0" "$1" "$2" "$3"' "$py" "$check" "$probe" "$sample"
