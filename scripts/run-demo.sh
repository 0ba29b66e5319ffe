#!/usr/bin/env bash
# Sets up and builds the project, then starts the demo.
set -euo pipefail
cd "$(dirname "$0")/.."

# The demo opens a window, so it needs a graphical session: say so before a minute of
# building rather than have Qt abort at the end. A QT_QPA_PLATFORM that draws without
# one (offscreen, vnc, linuxfb, ...) needs none; Qt tries a list's entries in turn.
needs_display() {
  local platform
  IFS=';' read -ra platforms <<< "${QT_QPA_PLATFORM:-}"
  [ ${#platforms[@]} -gt 0 ] || platforms=("")
  for platform in "${platforms[@]}"; do
    platform=${platform%%:*}
    case "$platform" in
      "") [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && return 1 ;;
      xcb) [ -n "${DISPLAY:-}" ] && return 1 ;;
      wayland*) [ -n "${WAYLAND_DISPLAY:-}" ] && return 1 ;;
      *) return 1 ;;
    esac
  done
  return 0
}
if needs_display; then
  echo "run-demo.sh: the demo opens a window and needs a graphical session, but there is" \
       "no display (DISPLAY and WAYLAND_DISPLAY are not set${QT_QPA_PLATFORM:+, and QT_QPA_PLATFORM=$QT_QPA_PLATFORM needs one})." >&2
  echo "Run it from a desktop session, or try it on a virtual display:" \
       "xvfb-run -a scripts/run-demo.sh (Debian packages xvfb and xauth)." >&2
  exit 1
fi

scripts/setup.sh
exec build/bin/zembra-demo
