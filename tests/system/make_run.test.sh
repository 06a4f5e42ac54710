#!/usr/bin/env bash
# A later `make run` prints the program's own output and the demo script's
# line, nothing of the dependency check or the build: run against the
# already built folder of this test run, with a demo folder of its own.
# The first one says in one line that it builds, and that this takes a
# while.
set -u
kestro="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }

build="$(cd "$(dirname "$kestro")" && pwd)"
# The program sits in bin/ of the build folder.
[ -f "$build/CMakeCache.txt" ] || build="$(dirname "$build")"
# As typed in a shell, not as a sub-make of the `make test` that runs us.
unset MAKEFLAGS MFLAGS MAKELEVEL
demo="$KESTRO_TEST_ROOT/demo"
out=$(make --no-print-directory -C "$KESTRO_SOURCE_DIR" run BUILD="$build" DEMO="$demo" \
  ARGS=version 2>"$KESTRO_TEST_ROOT/err"); rc=$?
err=$(cat "$KESTRO_TEST_ROOT/err")
[ "$rc" = 0 ] || fail "make run: status $rc: $out $err"
[ "$out" = "kestro 1.4.2" ] || fail "make run printed on standard output: '$out'"
[ "$err" = "demo vault: $demo/vault (configuration in $demo/config)" ] ||
  fail "make run printed on standard error: '$err'"

# A first build: nothing built yet in the folder. An empty cache stands in
# for its configuration, so that the build stops at once instead of taking
# minutes; the line comes before it. The dependency check ran above.
fresh="$KESTRO_TEST_ROOT/fresh-build"
mkdir -p "$fresh" && : >"$fresh/CMakeCache.txt"
out=$(make --no-print-directory -C "$KESTRO_SOURCE_DIR" -o run-deps program BUILD="$fresh" 2>&1 >/dev/null)
first=$(printf '%s\n' "$out" | head -n 1)
[ "$first" = "Building kestro in $fresh/ (the first build takes a few minutes)..." ] ||
  fail "a first build did not say so: '$out'"
[ "$(printf '%s\n' "$out" | grep -c 'first build')" = 1 ] || fail "said more than once: '$out'"

# A build that fails shows its output.
out=$(make --no-print-directory -C "$KESTRO_SOURCE_DIR" program BUILD="$build" \
  RUN_TARGETS=no-such-target 2>&1); rc=$?
[ "$rc" != 0 ] || fail "a failing build passed"
case "$out" in *no-such-target*) ;; *) fail "a failing build hid its output: '$out'" ;; esac
echo ok
