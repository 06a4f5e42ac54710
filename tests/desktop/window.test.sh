#!/usr/bin/env bash
# The desktop window under a virtual X display: it opens at its size and
# minimum, logs its start, never writes a first profile, takes any other
# argument as no argument, ends with 0 on Control+Q and on closing, and its
# page and bridge behave (through WebKitWebDriver, window_driver.mjs).
set -euo pipefail
kestro="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "$(dirname "$kestro")" && pwd)"
close_window="$build/x11_close_window"
[ -x "$close_window" ] || close_window="$build/../x11_close_window"

export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 WEBKIT_DISABLE_DMABUF_RENDERER=1
export LIBGL_ALWAYS_SOFTWARE=1 NO_AT_BRIDGE=1
if [ -z "${KESTRO_WINDOW_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- \
    env KESTRO_WINDOW_DISPLAY=1 bash "${BASH_SOURCE[0]}" "$@"
fi

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

vault="$work/vault"
mkdir -p "$vault/Workspaces/Default"
printf -- '---\ntitle: Plan\n---\n\nShip it.\n' > "$vault/Workspaces/Default/Plan.md"
write_profile() {
  printf '{"vaultPath":"%s","theme":"fluent-blue","editorFontSize":14,"logLevel":"info"}' \
    "$vault" > "$KESTRO_CONFIG_DIR/profile.json"
}

# Starts kestro with the given arguments and waits for its window.
start_window() {
  "$kestro" "$@" > "$work/out.txt" 2>&1 &
  pid=$!
  pids+=("$pid")
  for _ in $(seq 1 300); do
    if grep -q '"Kestro started"' "$KESTRO_CONFIG_DIR/kestro.log" 2>/dev/null; then break; fi
    kill -0 "$pid" 2>/dev/null || { cat "$work/out.txt" >&2; fail "kestro $* ended early"; }
    sleep 0.1
  done
  wid="$(xdotool search --sync --onlyvisible --name '^Kestro$' | head -1)"
  [ -n "$wid" ] || fail "no window for kestro $*"
}

# Waits for the started process and checks its exit status.
expect_exit() {
  local want="$1" status=0
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  wait "$pid" || status=$?
  [ "$status" = "$want" ] || { cat "$work/out.txt" >&2; fail "exit status $status, wanted $want"; }
}

# A first start: no profile, the window opens, profile.json stays absent.
rm -f "$KESTRO_CONFIG_DIR/kestro.log"
start_window
[ ! -e "$KESTRO_CONFIG_DIR/profile.json" ] || fail "a first start wrote profile.json"
xdotool windowfocus --sync "$wid" key ctrl+q
expect_exit 0

# Size and minimum; Control+Q on the loaded page, with nothing unsaved, ends
# with 0 and asks nothing.
write_profile
rm -f "$KESTRO_CONFIG_DIR/kestro.log"
start_window
geometry="$(xwininfo -id "$wid")"
grep -q 'Width: 1280' <<< "$geometry" || fail "width: $geometry"
grep -q 'Height: 820' <<< "$geometry" || fail "height: $geometry"
xprop -id "$wid" WM_NORMAL_HINTS | grep -q 'minimum size: 900 by 600' ||
  fail "minimum size: $(xprop -id "$wid" WM_NORMAL_HINTS)"
grep -q '"vault: ' "$KESTRO_CONFIG_DIR/kestro.log" || fail "no vault line in the log"
# A picture of the window as a person sees it, kept beside the build: taken
# once the page has drawn (more than a handful of colours) and holds still
# (two captures a moment apart alike), or after ten seconds at most.
previous=""
for _ in $(seq 1 40); do
  import -window root "$work/screen.png" || fail "no screenshot"
  read -r pixels colours < <(identify -format '%# %k\n' "$work/screen.png")
  if [ "$colours" -gt 16 ] && [ "$pixels" = "$previous" ]; then break; fi
  previous="$pixels"
  sleep 0.25
done
cp "$work/screen.png" "$build/window-screenshot.png"
xdotool windowfocus --sync "$wid" key ctrl+q
expect_exit 0

# Any argument that is no command word opens the window; closing it ends with 0.
for arg in Notes.md --json -x ""; do
  rm -f "$KESTRO_CONFIG_DIR/kestro.log"
  start_window "$arg"
  "$close_window" "$wid"
  expect_exit 0
done

# Without a display the start fails with 101 and says why.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$kestro" > "$work/out.txt" 2>&1 || status=$?
[ "$status" = 101 ] || fail "no display: status $status"
grep -q '^error while running kestro: ' "$work/out.txt" || fail "no display: $(cat "$work/out.txt")"

# The page and the bridge, driven through WebKitWebDriver.
KESTRO_ALLOW_AUTOMATION=1 node "$here/window_driver.mjs" "$kestro" "$vault" "$close_window"
echo "window tests passed"
