#!/bin/sh
# Runs a Windows test program under Wine on a virtual X display of its own.
# Usage: run_with_display.sh <wine> <program.exe> <screenshot folder> <wine prefix>
#
# The program gets its own Wine prefix, so its windows use a display driver
# even while the other tests' Wine server runs without one. The prefix is set
# up once: Wine draws the window frames itself (no window manager runs on the
# display), so screenshots show the caption too, and Wine's default UI font
# falls back to the CJK font for Chinese characters, as the caption font of a
# Chinese Windows does. The locale stays Wine's default (ANSI code page 1252),
# so a text shown through an ANSI function would show up garbled.
# Exits 77 (skipped) when xvfb-run is not installed.
set -eu
wine=$1 program=$2 shots=$3 prefix=$4

if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "settings GUI test skipped: xvfb-run is missing (Debian package xvfb, see scripts/setup)"
  exit 77
fi

mkdir -p "$shots" "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win32
VANTOR_SCREENSHOT_DIR="Z:$(printf '%s' "$(cd "$shots" && pwd)" | tr / '\\')"
export VANTOR_SCREENSHOT_DIR

# -a picks a free display number; the server ends with the command.
exec xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
  wine=$1 program=$2
  if [ ! -f "$WINEPREFIX/.settings-gui-ready" ]; then
    "$wine" reg add "HKCU\\Software\\Wine\\X11 Driver" /v Decorated /d N /f >/dev/null 2>&1
    "$wine" reg add "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink" \
      /v Tahoma /t REG_MULTI_SZ /d "wqy-microhei.ttc,WenQuanYi Micro Hei" /f >/dev/null 2>&1
    touch "$WINEPREFIX/.settings-gui-ready"
  fi
  status=0
  "$wine" "$program" || status=$?
  wineserver -w
  exit $status
' run_with_display "$wine" "$program"
