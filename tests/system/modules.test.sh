#!/usr/bin/env bash
# The on-demand modules: the program starts without their libraries, finds
# them in lib/kestro/ beside its bin/ folder (build tree and installed tree
# alike), and a missing or broken module fails only its own feature, with
# an error that names it.
set -u
kestro="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
work="$KESTRO_TEST_ROOT/modules"
mkdir -p "$work"

cat > "$KESTRO_CONFIG_DIR/profile.json" <<JSON
{"vaultPath": "$KESTRO_TEST_ROOT/vault", "theme": "fluent-blue", "editorFontSize": 14, "logLevel": "info"}
JSON
"$kestro" new Code >/dev/null || fail "new"
note="$KESTRO_TEST_ROOT/vault/Workspaces/Default/Code.md"
[ -f "$note" ] || fail "no note at $note"
printf '\n```rust\nfn main() {}\n```\n' >> "$note"

# 1. None of the heavy libraries is linked to the program itself.
libs=$(ldd "$kestro") || fail "ldd"
for lib in KF5SyntaxHighlighting Qt5Core javascriptcoregtk curl archive cpp-httplib gtk-3 gdk-3 webkit2gtk brotlidec; do
  if grep -q "lib$lib" <<<"$libs"; then fail "the program links lib$lib"; fi
done

# 2. Beside the build: highlighted, and the JavaScript sample plugin runs.
html=$("$kestro" show Code --html 2>"$work/err") || fail "show --html"
grep -q 'hl-source hl-rust' <<<"$html" || fail "no highlighted block: $html"
[ -s "$work/err" ] && fail "show --html wrote: $(cat "$work/err")"
# LeakSanitizer cannot trace the JavaScript engine's own threads at the
# exit of a sanitizer build; the engine's leaks are checked by the plugin
# tests, which run it inside the test process.
js_run() { ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$@"; }
js_run "$kestro" run WordCount --note Code >"$work/out" 2>&1 || fail "js plugin: $(cat "$work/out")"

# 3. A copy without its modules: everything else works, each feature that
# needs one says which.
mkdir -p "$work/alone/bin"
cp "$kestro" "$work/alone/bin/kestro"
alone="$work/alone/bin/kestro"
"$alone" list >/dev/null 2>"$work/err" || fail "list without modules"
[ -s "$work/err" ] && fail "list without modules wrote: $(cat "$work/err")"
html=$("$alone" show Code --html 2>"$work/err") || fail "show --html without modules"
grep -q 'hl-text hl-plain' <<<"$html" || fail "the block is not shown as plain text: $html"
grep -q "cannot load module highlight: .*lib/kestro/highlight.so" "$work/err" ||
  fail "no error naming the highlighter: $(cat "$work/err")"
js_run "$alone" run WordCount --note Code >"$work/out" 2>&1 && fail "js plugin ran without its module"
grep -q "error: cannot load module js: " "$work/out" || fail "js: $(cat "$work/out")"
"$alone" serve --port 1 >"$work/out" 2>&1 && fail "serve without its module"
grep -q "error: cannot load module serve: " "$work/out" || fail "serve: $(cat "$work/out")"

# 4. A broken module is refused the same way.
mkdir -p "$work/alone/lib/kestro"
echo "not a module" > "$work/alone/lib/kestro/serve.so"
"$alone" serve --port 1 >"$work/out" 2>&1 && fail "serve with a broken module"
grep -q "error: cannot load module serve: .*serve.so" "$work/out" || fail "broken: $(cat "$work/out")"

# 5. A module of another build (its build identity changed, nothing else)
# is refused, with the error that says so.
build=$(dirname "$(dirname "$kestro")")
identity=$(sed -n 's/^#define KESTRO_BUILD_IDENTITY "\([0-9a-f]*\)"$/\1/p' \
  "$build/generated/base/build_identity.hpp")
[ -n "$identity" ] || fail "no build identity in $build/generated/base/build_identity.hpp"
other=$(tr 0-9a-f f-f0-9a-e <<<"$identity")
IDENTITY="$identity" OTHER="$other" perl -0777 -pe 's/\Q$ENV{IDENTITY}\E/$ENV{OTHER}/g' \
  "$build/lib/kestro/serve.so" >"$work/alone/lib/kestro/serve.so"
cmp -s "$build/lib/kestro/serve.so" "$work/alone/lib/kestro/serve.so" && fail "the identity was not replaced"
"$alone" serve --port 1 >"$work/out" 2>&1 && fail "serve with a module of another build"
grep -q "error: cannot load module serve: .*alone/lib/kestro/serve.so is from another build" "$work/out" ||
  fail "another build: $(cat "$work/out")"

# 6. An installed tree finds its modules.
if [ -f "$build/cmake_install.cmake" ]; then
  cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "install"
  html=$("$work/prefix/bin/kestro" show Code --html 2>"$work/err") || fail "installed show"
  grep -q 'hl-source hl-rust' <<<"$html" || fail "installed: no highlighted block"
  js_run "$work/prefix/bin/kestro" run WordCount --note Code >"$work/out" 2>&1 ||
    fail "installed js plugin: $(cat "$work/out")"
fi
