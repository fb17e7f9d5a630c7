#!/usr/bin/env bash
# The set-up commands' steps: a failing step, shown or quiet, ends the
# script at once with a non-zero status and the one line that names the
# step and its log; a step that succeeds lets the script go on. A step's
# lines reach the user as they come, a silent step says it is still at
# work, and a daemon a step leaves behind does not hold the build folder.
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

# A line reaches the user while the step is still running: the step
# writes its second line only once the first has been shown.
shown="$scratch/shown"
output="$(timeout 60 bash -c 'set -euo pipefail; root="$1"; source "$2"; shown="$3"
  see() { apt_progress "$1"; [ "$1" != "Get:1 first" ] || touch "$shown"; }
  run_step "Streaming" "$logs/stream.log" see sh -c "
    echo \"2 upgraded, 0 newly installed, 0 to remove\"; echo \"Get:1 first\"
    while [ ! -e \"\$0\" ]; do sleep 0.05; done; echo \"Get:2 second\"" "$shown"' \
  sh "$scratch" "$steps" "$shown" 2>&1)"
expect "lines shown as they come" 0 "    downloaded 2 of 2" "$output" $?

# A quiet step says it is still at work, whether its command is silent or
# writes only to the log: once a second here, so at least once in the
# silent 1.5 s and twice in the 4 s of chatter. A line cut by the wait is
# kept whole.
output="$(bash -c 'set -euo pipefail; root="$1"; source "$2"; quiet_limit=1
  quiet_step "A slow step" "$logs/slow.log" sh -c "printf half; sleep 1.5; echo -way
    for i in \$(seq 40); do echo chatter; sleep 0.1; done"' sh "$scratch" "$steps" 2>&1)"
status=$?
expect "a quiet step" 0 "==> A slow step" "$output" "$status"
if [ "$(grep -c '^    \.\.\. still at work after [0-9]* s$' <<<"$output")" -lt 3 ]; then
  echo "FAILED: a quiet step did not say it was still at work through its silence and its chatter:" >&2
  echo "$output" >&2
  failures=$((failures + 1))
fi
grep -qxF "half-way" "$scratch/build/logs/slow.log" || {
  echo "FAILED: the line cut by the wait was not kept whole:" >&2
  cat "$scratch/build/logs/slow.log" >&2
  failures=$((failures + 1))
}

# Another package manager holding apt's lock: apt says "Waiting for cache
# lock" again and again; the wait is said once, and still said to go on
# as the step waits (quiet_limit is a second here, the wait 3 s).
output="$(bash -c 'set -euo pipefail; root="$1"; source "$2"; quiet_limit=1
  run_step "Installing" "$logs/lock.log" apt_progress sh -c "for i in \$(seq 30); do
    echo \"Waiting for cache lock: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 7 (apt)\"
    sleep 0.1; done"' sh "$scratch" "$steps" 2>&1)"
expect "a held lock" 0 "==> Waiting for another package manager to finish: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 7 (apt)" "$output" $?
if [ "$(grep -c '^==> Waiting for another package manager' <<<"$output")" -ne 1 ] \
  || [ "$(grep -c '^    \.\.\. still at work after [0-9]* s$' <<<"$output")" -lt 2 ]; then
  echo "FAILED: the wait for the lock was not said once and then kept saying it was at work:" >&2
  echo "$output" >&2
  failures=$((failures + 1))
fi

# A daemon started by a step outlives the script, but not its lock.
for kind in shown_step quiet_step; do
  bash -c 'set -euo pipefail; root="$1"; source "$2"; use_build "$root/build/locked"
    "$3" "Leaving a daemon" "$logs/daemon.log" sh -c "sleep 600 >/dev/null 2>&1 </dev/null & echo \$! >\"\$0\"" "$4"' \
    sh "$scratch" "$steps" "$kind" "$scratch/daemon.pid" >/dev/null
  if ! flock -n "$scratch/build/locked.lock" true; then
    echo "FAILED: $kind: a daemon the step left behind holds the build folder's lock" >&2
    failures=$((failures + 1))
  fi
  kill "$(cat "$scratch/daemon.pid")"
done
exit $((failures > 0))
