# Shared by the set-up commands: each step says what it does as it starts,
# keeps its whole output in a log under build/logs, and on failure ends with
# one line naming the step and that log. Sourced, not run.

logs="${root:?}/build/logs"
mkdir -p "$logs"

# say TEXT: one line of what is happening now.
say() {
  printf '==> %s\n' "$*"
}

fail() {
  printf '==> FAILED: %s. Its full log is %s\n' "$1" "$2" >&2
  exit 1
}

# quiet_step NAME LOG COMMAND...: the output goes to the log only.
quiet_step() {
  local name="$1" log="$2"
  shift 2
  say "$name"
  "$@" >"$log" 2>&1 || fail "$name" "$log"
}

# shown_step NAME LOG COMMAND...: the output is shown and kept in the log.
shown_step() {
  local name="$1" log="$2"
  shift 2
  say "$name"
  "$@" 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || fail "$name" "$log"
}
