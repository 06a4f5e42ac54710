#!/usr/bin/env bash
# Re-derives the interface's third-party files (fonts, diagram library and
# their licences) from the pinned npm versions and checks them against
# scripts/ui-vendor.sha256. The files are committed, so the build never needs
# this; run it to verify them (--check) or to restore them.
#   scripts/fetch-ui-vendor.sh [--check]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sums="$root/scripts/ui-vendor.sha256"
check_only=0
[ "${1:-}" = "--check" ] && check_only=1

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
out="$work/out"
mkdir -p "$out/ui/fonts" "$out/ui/vendor" "$out/third_party/mermaid" \
  "$out/third_party/expo-google-fonts"

# npm pack fetches the registry's tarball as published (no install scripts
# run); each file is taken with one tar extraction.
pack() {
  (cd "$work" && npm pack --silent "$1" >/dev/null)
}
extract() { # tarball, member, destination
  tar -xzf "$work/$1" -O "package/$2" > "$3"
}
pack mermaid@11.16.0
pack @expo-google-fonts/nunito@0.4.2
pack @expo-google-fonts/inter@0.4.3
mermaid=mermaid-11.16.0.tgz
nunito=expo-google-fonts-nunito-0.4.2.tgz
inter=expo-google-fonts-inter-0.4.3.tgz

extract "$mermaid" dist/mermaid.min.js "$out/ui/vendor/mermaid.min.js"
extract "$mermaid" LICENSE "$out/third_party/mermaid/LICENSE"
for face in 400Regular:Regular 600SemiBold:SemiBold 700Bold:Bold 800ExtraBold:ExtraBold; do
  extract "$nunito" "${face%%:*}/Nunito_${face%%:*}.ttf" "$out/ui/fonts/Nunito-${face##*:}.ttf"
done
for face in 400Regular:Regular 600SemiBold:SemiBold 700Bold:Bold; do
  extract "$inter" "${face%%:*}/Inter_${face%%:*}.ttf" "$out/ui/fonts/Inter-${face##*:}.ttf"
done
extract "$nunito" LICENSE "$out/third_party/expo-google-fonts/LICENSE"

# One licence text for both families: their two copyright lines, then the
# OFL 1.1 text that follows the copyright line in each LICENSE_FONT.
extract "$nunito" LICENSE_FONT "$work/nunito.ofl"
extract "$inter" LICENSE_FONT "$work/inter.ofl"
{
  head -n 1 "$work/nunito.ofl"
  head -n 1 "$work/inter.ofl"
  tail -n +2 "$work/inter.ofl"
} > "$out/ui/fonts/OFL.txt"

(cd "$out" && sha256sum -c --quiet "$sums")
if [ "$check_only" = 1 ]; then
  (cd "$root" && sha256sum -c --quiet "$sums")
  echo "ui vendor files match the pinned npm versions"
else
  cp -r "$out/ui" "$out/third_party" "$root/"
  echo "ui vendor files restored"
fi
