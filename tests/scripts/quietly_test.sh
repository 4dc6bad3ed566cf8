#!/usr/bin/env bash
# scripts/quietly, which scripts/run and scripts/package build through: a step that succeeds
# says nothing, one that fails shows everything it said (a compiler's error) and its status.
set -uo pipefail
quietly="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }

out="$("$quietly" sh -c 'echo compiling x.cpp; echo "note: fine" >&2' 2>&1)" || fail "a passing step failed"
[ -z "$out" ] || fail "a passing step printed: $out"

err="$("$quietly" sh -c 'echo compiling x.cpp; echo "x.cpp:3: error: expected ;" >&2; exit 3' 2>&1 >/dev/null)"
status=$?
[ "$status" -eq 3 ] || fail "a failing step's status was $status, not 3"
grep -q "compiling x.cpp" <<<"$err" || fail "its stdout was hidden: $err"
grep -q "x.cpp:3: error: expected ;" <<<"$err" || fail "its stderr was hidden: $err"

# The scripts send no build step to /dev/null.
for script in run package; do
  if grep -nE '(cmake|cpack).*>/dev/null' "$(dirname "$quietly")/$script"; then
    fail "scripts/$script hides a build step's output"
  fi
done
echo "ok"
