#!/usr/bin/env bash
# Runs kestro on a demo vault and configuration folder under the build
# folder, never in the user's real home.
#   demo.sh KESTRO_BIN DEMO_DIR [ARGS...]
set -euo pipefail
bin="$1"; demo="$2"; shift 2
mkdir -p "$demo/home" "$demo/config"
demo="$(cd "$demo" && pwd)"
export HOME="$demo/home"
export XDG_DATA_HOME="$demo/home/.local/share"
export XDG_CONFIG_HOME="$demo/home/.config"
export KESTRO_CONFIG_DIR="$demo/config"
if [ ! -f "$KESTRO_CONFIG_DIR/profile.json" ]; then
  cat > "$KESTRO_CONFIG_DIR/profile.json" <<JSON
{
  "vaultPath": "$demo/vault",
  "theme": "fluent-blue",
  "editorFontSize": 14,
  "logLevel": "info"
}
JSON
fi
echo "demo vault: $demo/vault (configuration in $KESTRO_CONFIG_DIR)" >&2
# No arguments open the desktop window; without a display the same
# interface is served to a browser instead.
if [ "$#" -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "no display for the desktop window: starting the web mode on the demo vault" >&2
  exec "$bin" serve
fi
exec "$bin" "$@"
