#!/usr/bin/env bash
# An X server of this machine's and one in a Debian root (scripts/debian-root)
# on the same display number at once: both start, and each answers only the
# clients on its own side. Needs root, and the root with its test packages
# installed (scripts/test --debian N has run).
# Usage: tests/scripts/debian-root-displays.sh 12|13
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
release="${1:?usage: $0 12|13}"
work="$(mktemp -d)"
# Seen inside the root as /project/build/displays-test.
shared="$root/build/debian$release/build/displays-test"
cleanup() {
  touch "$shared/done" 2>/dev/null || true
  [ -n "${inside:-}" ] && wait "$inside" 2>/dev/null
  [ -n "${host_x:-}" ] && kill "$host_x" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work" "$shared"
}
trap cleanup EXIT
fail() {
  echo "debian-root-displays: $*" >&2
  exit 1
}
dimensions() {
  xdpyinfo -display "$1" 2>/dev/null | awk '/dimensions:/ { print $2 }'
}

Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/number" 2>/dev/null &
host_x=$!
until [ -s "$work/number" ]; do
  kill -0 "$host_x" 2>/dev/null || fail "this machine's Xvfb did not start"
  sleep 0.05
done
number="$(cat "$work/number")"
rm -rf "$shared"
mkdir -p "$shared"

"$root/scripts/debian-root" "$release" /bin/sh -c '
  number="$1" shared=/project/build/displays-test
  Xvfb ":$number" -screen 0 800x600x24 -nolisten tcp 2>"$shared/xvfb.err" &
  x=$!
  until xdpyinfo -display ":$number" >/dev/null 2>&1; do
    kill -0 "$x" 2>/dev/null || { echo "failed" >"$shared/ready"; exit 1; }
    sleep 0.05
  done
  xdpyinfo -display ":$number" | awk "/dimensions:/ { print \$2 }" >"$shared/ready"
  until [ -e "$shared/done" ]; do sleep 0.05; done
  kill "$x"
' sh "$number" >"$work/root.log" 2>&1 &
inside=$!
until [ -s "$shared/ready" ]; do
  kill -0 "$inside" 2>/dev/null || fail "the root's command ended early: $(cat "$work/root.log")"
  sleep 0.05
done
seen_inside="$(cat "$shared/ready")"
seen_here="$(dimensions ":$number")"
touch "$shared/done"
wait "$inside" || true
inside=

[ "$seen_inside" != failed ] \
  || fail "the root's X server on :$number did not start beside this machine's: $(cat "$shared/xvfb.err")"
[ "$seen_inside" = 800x600 ] || fail "a client in the root on :$number reached a server of ${seen_inside:-none}"
[ "$seen_here" = 640x480 ] || fail "a client here on :$number reached a server of ${seen_here:-none}"
echo "display :$number here and in the Debian $release root at once, each answering its own clients"
