#!/bin/bash
# Runs a Windows suite under wine on an X server of its own, for the suites
# that make windows and use the clipboard in their own process. Wine draws
# windows through the display its prefix's desktop started on, so the suite
# gets a prefix of its own too, made on that display (the shared one has none).
#   tests/win32/on_xvfb_wine.sh PROGRAM.exe [ARGS...]
set -euo pipefail
work=$(mktemp -d)
pids=()
WINEPREFIX=$work/prefix
# shellcheck source=wine_env.sh
. "$(dirname "$0")/wine_env.sh"
require_wine on_xvfb_wine.sh
trap 'timeout 20 "$wineserver" -k >/dev/null 2>&1 || true; kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
# shellcheck source=../../scripts/x_session.sh
. "$(dirname "$0")/../../scripts/x_session.sh"
start_x_session "$work"
make_prefix
status=0
timeout 300 "$wine" "$@" || status=$?
exit "$status"
