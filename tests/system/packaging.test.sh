#!/usr/bin/env bash
# Installing on a Linux desktop: `cmake --install` puts in exactly the
# program, its modules, the desktop entry, the icons, the AppStream data,
# the manual page and the package documents; the validators accept them;
# the manual names every command word and option of `kestro help`; the
# Debian package passes lintian, and extracted into a folder (never
# installed on this machine) it runs and finds its modules; the window's
# X11 class is the desktop entry's StartupWMClass.
set -euo pipefail
kestro="$1"
build="$(cd "$(dirname "$kestro")/.." && pwd)"
fail() { echo "FAIL: $*" >&2; exit 1; }
work="$KESTRO_TEST_ROOT/packaging"
mkdir -p "$work"
app_id="$(sed -n 's/^set(KESTRO_APP_ID "\(.*\)")$/\1/p' "$KESTRO_SOURCE_DIR/cmake/identity.cmake")"
[ -n "$app_id" ] || fail "no application id in cmake/identity.cmake"

# 1. The installed tree, under a prefix of the user's kind.
prefix="$work/home/.local"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install"; }
(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$work/installed"
{
  echo bin/kestro
  for module in highlight js serve window; do echo "lib/kestro/$module.so"; done
  echo "share/applications/$app_id.desktop"
  echo share/doc/kestro/changelog.gz
  echo share/doc/kestro/copyright
  for size in 128 256 32 512; do echo "share/icons/hicolor/${size}x$size/apps/$app_id.png"; done
  echo share/man/man1/kestro.1.gz
  echo "share/metainfo/$app_id.metainfo.xml"
} | LC_ALL=C sort >"$work/expected"
diff -u "$work/expected" "$work/installed" || fail "the installed files differ from the expected list"

for size in 32 128 256 512; do
  icon="$prefix/share/icons/hicolor/${size}x$size/apps/$app_id.png"
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x$size" ] || fail "$icon is not ${size}x$size"
done

# 2. The validators.
entry="$prefix/share/applications/$app_id.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "appstreamcli validate"; }
version="$("$kestro" version | sed 's/^kestro //')"
grep -q "<release version=\"$version\" date=\"[0-9-]*\">" "$prefix/share/metainfo/$app_id.metainfo.xml" ||
  fail "the AppStream data has no release $version"
grep -qx "Icon=$app_id" "$entry" || fail "the entry's icon is not $app_id"
wm_class="$(sed -n 's/^StartupWMClass=//p' "$entry")"
[ "$wm_class" = "$app_id" ] || fail "StartupWMClass is '$wm_class'"

# 3. The manual page holds every command word and option of the usage text.
man -l "$prefix/share/man/man1/kestro.1.gz" 2>/dev/null | col -b >"$work/man.txt"
grep -q "EXIT STATUS" "$work/man.txt" || fail "the manual page does not render"
words="$("$kestro" help | sed -n 's/^  kestro \([a-z]*\).*/\1/p' | sort -u)"
options="$("$kestro" help | grep -o -- '--[a-z-]*' | sort -u)"
[ "$(wc -w <<<"$words")" -ge 15 ] || fail "too few command words read from kestro help: $words"
for word in $words version --version -h --help $options; do
  grep -qw -- "$word" "$work/man.txt" || fail "the manual page does not mention '$word'"
done
for name in KESTRO_CONFIG_DIR XDG_CONFIG_HOME profile.json kestro.log .kestro-backups; do
  grep -qF -- "$name" "$work/man.txt" || fail "the manual page does not mention $name"
done

# 4. The Debian package: built by CPack, clean for lintian, and working when
# extracted.
arch="$(dpkg --print-architecture)"
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
deb="$work/package/kestro_${version}_$arch.deb"
[ -f "$deb" ] || fail "no $deb: $(ls "$work/package")"
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libc6 libgtk-3-0 libwebkit2gtk-4.1-0 libkf5syntaxhighlighting5 libjavascriptcoregtk-4.1-0; do
  grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib: $depends"
done
lintian --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 || true
if grep -q '^E: ' "$work/lintian.log"; then
  cat "$work/lintian.log" >&2
  fail "lintian reports errors"
fi
grep -q 'ERROR\|Traceback' "$work/lintian.log" && { cat "$work/lintian.log" >&2; fail "lintian failed to run"; }

root="$work/root"
dpkg-deb -x "$deb" "$root"
packaged="$root/usr/bin/kestro"
[ "$("$packaged" version)" = "kestro $version" ] || fail "the packaged program's version"
cat > "$KESTRO_CONFIG_DIR/profile.json" <<JSON
{"vaultPath": "$work/vault", "theme": "fluent-blue", "editorFontSize": 14, "logLevel": "info"}
JSON
"$packaged" new Code >/dev/null || fail "the packaged program cannot create a note"
printf '\n```rust\nfn main() {}\n```\n' >>"$work/vault/Workspaces/Default/Code.md"
html="$("$packaged" show Code --html 2>"$work/err")" || fail "show --html"
grep -q 'hl-source hl-rust' <<<"$html" || fail "the packaged highlighter module did not load: $(cat "$work/err")"
ASAN_OPTIONS=detect_leaks=0 "$packaged" run WordCount --note Code >"$work/out" 2>&1 ||
  fail "the packaged JavaScript module: $(cat "$work/out")"

# 5. The installed window under a virtual display: its X11 class is the
# entry's StartupWMClass, and its icon is the installed theme's (which
# holds larger sizes) when the theme is there, else the built-in 32x32 one.
cat > "$work/window.sh" <<'SH'
set -u
packaged="$1" out="$2"
"$packaged" >"$out.log" 2>&1 &
pid=$!
status=1
for _ in $(seq 1 600); do
  wid="$(xdotool search --onlyvisible --name '^Kestro$' 2>/dev/null | head -1)"
  [ -n "$wid" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -n "${wid:-}" ]; then
  xprop -id "$wid" WM_CLASS >"$out"
  xprop -id "$wid" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | sort -u | tr '\n' ' ' >"$out.icons"
  status=0
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit $status
SH
export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 WEBKIT_DISABLE_DMABUF_RENDERER=1
export LIBGL_ALWAYS_SOFTWARE=1 NO_AT_BRIDGE=1
window() {
  xvfb-run -a dbus-run-session -- bash "$work/window.sh" "$packaged" "$work/$1" 2>/dev/null ||
    fail "no window: $(cat "$work/$1.log" 2>/dev/null)"
}
XDG_DATA_DIRS="$root/usr/share:/usr/share" window themed
[ "$(cat "$work/themed")" = "WM_CLASS(STRING) = \"$wm_class\", \"$wm_class\"" ] ||
  fail "the window's class: $(cat "$work/themed"), the entry's StartupWMClass: $wm_class"
grep -q 'Icon (128 x 128)' "$work/themed.icons" ||
  fail "the window's icons with the theme installed: $(cat "$work/themed.icons")"
XDG_DATA_DIRS=/usr/share window plain
[ "$(cat "$work/plain.icons")" = "Icon (32 x 32) " ] ||
  fail "the window's icons without the theme: $(cat "$work/plain.icons")"
echo "ok"
