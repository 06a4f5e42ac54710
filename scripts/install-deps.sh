#!/usr/bin/env bash
# Installs the Debian (and npm) packages the project needs.
#   install-deps.sh run   only what building and running the program needs
#   install-deps.sh       that and the test, fuzz and benchmark tools
# Idempotent: when everything is present it only checks and returns.
# The program's Debian package lists are scripts/deps/*.txt, one name per
# line; the tools' are scripts/deps/tools/*.txt, and their npm packages are
# installed by scripts/deps/tools/*.npm.sh hooks.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mode="${1:-all}"
case "$mode" in
  run) lists=("$here"/deps/*.txt) ;;
  all) lists=("$here"/deps/*.txt "$here"/deps/tools/*.txt) ;;
  *)
    echo "usage: install-deps.sh [run]" >&2
    exit 2
    ;;
esac

mapfile -t wanted < <(cat "${lists[@]}" | sed -e 's/#.*//' -e 's/[[:space:]]//g' | grep -v '^$' | sort -u)

missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

if ((${#missing[@]} > 0)); then
  echo "install-deps: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ "$mode" = all ] || exit 0
for hook in "$here"/deps/tools/*.npm.sh; do
  [ -e "$hook" ] || continue
  bash "$hook"
done
