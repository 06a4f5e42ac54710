#!/usr/bin/env bash
# Set-up shared by the benchmark scripts; sourced, not run.

# bench_vault_copy NAME [MORE_PROFILE_MEMBERS]
# A fresh copy of the generated vault in $KESTRO_BENCH_WORK/NAME (opening a
# vault seeds its guide, so the shared vault is left alone), with a HOME and
# configuration folder of its own and a profile pointing at the copy; the
# guide is seeded once. Sets `work`, `dir` (the Default workspace) and
# `kestro` (the executable).
bench_vault_copy() {
  work="${KESTRO_BENCH_WORK:?}/$1"
  rm -rf "$work" && mkdir -p "$work/config" "$work/home"
  cp -r "${KESTRO_BENCH_VAULT:?}" "$work/vault"
  export HOME="$work/home" KESTRO_CONFIG_DIR="$work/config"
  printf '{"vaultPath": "%s", "theme": "fluent-blue", "editorFontSize": 14, "logLevel": "info"%s}' \
    "$work/vault" "${2:+, $2}" >"$work/config/profile.json"
  dir="$work/vault/Workspaces/Default"
  kestro="${KESTRO_BUILD:?}/kestro"
  "$kestro" list >/dev/null  # seeds the guide once
}

# bench_serve_vault NAME
# `kestro serve` on a free loopback port over the shared generated vault,
# with a HOME and configuration folder of its own in $KESTRO_BENCH_WORK/NAME;
# waits until it listens and stops it when the script ends. Sets `work`,
# `port` and `server`.
bench_serve_vault() {
  work="${KESTRO_BENCH_WORK:?}/$1"
  rm -rf "$work" && mkdir -p "$work/config" "$work/home"
  printf '{"vaultPath":"%s","theme":"fluent-blue","editorFontSize":14,"logLevel":"info","activeWorkspace":"Default"}' \
    "${KESTRO_BENCH_VAULT:?}" > "$work/config/profile.json"
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  HOME="$work/home" KESTRO_CONFIG_DIR="$work/config" KESTRO_SKIP_BACKUP=1 \
    "${KESTRO_BUILD:?}/kestro" serve --port "$port" > "$work/banner.txt" 2>&1 &
  server=$!
  trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
  for _ in $(seq 1 600); do
    grep -q "listening" "$work/banner.txt" 2>/dev/null && return 0
    kill -0 "$server" 2>/dev/null || { cat "$work/banner.txt"; exit 1; }
    sleep 0.1
  done
}

# to_pipe COMMAND...
# Runs a reference tool with its output through a pipe that is read to the
# end: rg, for one, skips the work when its output is /dev/null.
to_pipe() {
  "$@" | cat >/dev/null
}

# bench_sized_vault N
# The generated vault of N notes: the shared one for 10,000, else one of
# its own under $KESTRO_BENCH_WORK, generated once. Prints its folder.
bench_sized_vault() {
  if [ "$1" = 10000 ]; then
    echo "${KESTRO_BENCH_VAULT:?}"
    return
  fi
  local vault="${KESTRO_BENCH_WORK:?}/vault-$1"
  [ -d "$vault/Workspaces/Default" ] || "${KESTRO_BUILD:?}/gen_vault" "$vault" "$1" >/dev/null
  echo "$vault"
}

# The vault sizes the window benchmarks run at.
KESTRO_BENCH_SIZES="${KESTRO_BENCH_SIZES:-10000 100000}"
