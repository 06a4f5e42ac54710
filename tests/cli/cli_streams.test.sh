#!/usr/bin/env bash
# Closed standard streams are reopened on the null device: the delete
# question then reads end of input, and no output lands in an opened file.
set -u
kestro="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }

cat > "$KESTRO_CONFIG_DIR/profile.json" <<JSON
{"vaultPath": "$KESTRO_TEST_ROOT/vault", "theme": "fluent-blue", "editorFontSize": 14, "logLevel": "info"}
JSON
"$kestro" new Plan >/dev/null || fail "new"

out=$("$kestro" delete plan <&- 2>/dev/null); rc=$?
[ "$rc" = 0 ] || fail "delete with stdin closed: status $rc"
[ "$out" = "aborted" ] || fail "delete with stdin closed printed '$out'"
[ -f "$KESTRO_TEST_ROOT/vault/Workspaces/Default/Plan.md" ] || fail "the note is gone"

"$kestro" list >&- 2>&-; rc=$?
[ "$rc" = 0 ] || fail "list with stdout and stderr closed: status $rc"
if grep -q CATEGORY "$KESTRO_CONFIG_DIR/kestro.log"; then fail "output went into kestro.log"; fi
if grep -qv '^{' "$KESTRO_CONFIG_DIR/kestro.log"; then fail "kestro.log holds a line that is not an entry"; fi
echo ok
