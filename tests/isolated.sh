#!/usr/bin/env bash
# Runs one test process with a private home: HOME, the XDG folders, the
# configuration folder and TMPDIR all live under one fresh temporary root on
# one file system, so nothing reaches the real home and parallel tests never
# share state. The root is removed afterwards.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/kestro-test.XXXXXX") || exit 1
mkdir -p "$root/home/.local/share" "$root/home/.config" "$root/config" "$root/tmp"
export HOME="$root/home"
export XDG_DATA_HOME="$root/home/.local/share"
export XDG_CONFIG_HOME="$root/home/.config"
export XDG_CACHE_HOME="$root/home/.cache"
export XDG_RUNTIME_DIR="$root/tmp"
export KESTRO_CONFIG_DIR="$root/config"
export KESTRO_TEST_ROOT="$root"
export TMPDIR="$root/tmp"
export TZ="${TZ:-UTC}"
export GIO_USE_VFS=local
# No test reaches the display of the session it was started from; the
# window tests start a virtual one of their own.
unset DISPLAY WAYLAND_DISPLAY
export GSETTINGS_BACKEND=memory
unset KESTRO_SKIP_BACKUP http_proxy https_proxy HTTP_PROXY HTTPS_PROXY ALL_PROXY all_proxy NO_PROXY no_proxy
"$@"
status=$?
rm -rf "$root"
exit $status
