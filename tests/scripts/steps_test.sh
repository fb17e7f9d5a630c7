#!/usr/bin/env bash
# The set-up commands' failure path: a failing step, shown or quiet, ends
# the script at once with a non-zero status and the one line that names the
# step and its log; a step that succeeds lets the script go on.
# Usage: steps_test.sh PATH/TO/steps.sh
set -u
steps="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0

# run KIND COMMAND...: a script that sources the steps under the set-up
# commands' own shell options, runs one step, and then says it went on.
run() {
  bash -c 'set -euo pipefail; root="$1"; source "$2"; kind="$3"; shift 3
    "$kind" "A step" "$logs/step.log" "$@"; echo "went on"' sh "$scratch" "$steps" "$@" 2>&1
}

expect() {
  local what="$1" expected_status="$2" pattern="$3" output="$4" status="$5"
  if [ "$status" -ne "$expected_status" ] || ! grep -qxF -- "$pattern" <<<"$output"; then
    echo "FAILED: $what: status $status (expected $expected_status), output:" >&2
    echo "$output" >&2
    failures=$((failures + 1))
  fi
}

failed_line="==> FAILED: A step. Its full log is $scratch/build/logs/step.log"
for kind in shown_step quiet_step; do
  output="$(run "$kind" sh -c 'echo compiling; exit 3')"
  status=$?
  expect "$kind, failing" 1 "$failed_line" "$output" "$status"
  if grep -q "went on" <<<"$output"; then
    echo "FAILED: $kind went on after the failed step" >&2
    failures=$((failures + 1))
  fi
  grep -q compiling "$scratch/build/logs/step.log" || {
    echo "FAILED: $kind kept no log of the step's output" >&2
    failures=$((failures + 1))
  }
  output="$(run "$kind" true)"
  expect "$kind, succeeding" 0 "went on" "$output" $?
done
exit $((failures > 0))
