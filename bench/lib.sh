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
