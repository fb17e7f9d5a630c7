# Shared by the set-up commands: each step says what it does as it starts,
# keeps its whole output in a log under build/logs, and on failure ends with
# one line naming the step and that log. Sourced, not run.

logs="${root:?}/build/logs"
# A clone the user may not write in cannot hold its build.
if ! problem="$(mkdir -p "$logs" 2>&1)"; then
  printf '==> FAILED: cannot make the build folder in %s: %s. Clone the project where you may write.\n' \
    "$root" "${problem##*: }" >&2
  exit 1
fi

# say TEXT: one line of what is happening now.
say() {
  printf '==> %s\n' "$*"
}

fail() {
  printf '==> FAILED: %s. Its full log is %s\n' "$1" "$2" >&2
  exit 1
}

# unlocked COMMAND...: runs COMMAND without the build folder's lock, so
# that a daemon it leaves behind (a test's, or one a package starts) never
# holds the lock after this script has ended.
unlocked() {
  if [ -n "${build_lock:-}" ]; then
    "$@" {build_lock}>&-
  else
    "$@"
  fi
}

# A step that has shown nothing for this many seconds says it is still at
# work, so that no step is silent for long.
quiet_limit=15

# relay LOG FILTER: copies its input to LOG line by line as it comes, and
# hands each line to the function FILTER, which prints what the user sees of
# it and succeeds when it printed something. After quiet_limit seconds with
# nothing printed it says how long the step has taken.
relay() {
  # Named apart from the filter's variables, which it may read.
  local relay_log="$1" relay_filter="$2" relay_line="" relay_pending="" relay_start=$SECONDS
  local relay_shown=$SECONDS relay_wait relay_status
  : >"$relay_log"
  while :; do
    relay_wait=$((quiet_limit - (SECONDS - relay_shown)))
    ((relay_wait > 0)) || relay_wait=1
    relay_status=0
    IFS= read -r -t "$relay_wait" relay_line || relay_status=$?
    if ((relay_status > 128)); then
      # Timed out: what came of an unfinished line is kept for the next read.
      relay_pending+="$relay_line"
    else
      relay_line="$relay_pending$relay_line" relay_pending=""
      ((relay_status == 0)) || [ -n "$relay_line" ] || break
      printf '%s\n' "$relay_line" >>"$relay_log"
      ! "$relay_filter" "$relay_line" || relay_shown=$SECONDS
      # The last line had no newline.
      ((relay_status == 0)) || break
    fi
    if ((SECONDS - relay_shown >= quiet_limit)); then
      printf '    ... still at work after %d s\n' $((SECONDS - relay_start))
      relay_shown=$SECONDS
    fi
  done
}

show_line() { printf '%s\n' "$1"; }
hide_line() { return 1; }

# run_step NAME LOG FILTER COMMAND...: says NAME, runs COMMAND with its output
# relayed to LOG through FILTER, and ends the script with the failure line
# if it fails.
run_step() {
  # Named apart from the caller's variables, which COMMAND may read.
  local step_name="$1" step_log="$2" step_filter="$3"
  shift 3
  say "$step_name"
  # Tested by `if`, so that errexit does not end the script on the failed
  # pipeline before the failure line is printed.
  if ! unlocked "$@" 2>&1 </dev/null | relay "$step_log" "$step_filter"; then
    fail "$step_name" "$step_log"
  fi
}

# quiet_step NAME LOG COMMAND...: the output goes to the log only.
quiet_step() {
  run_step "$1" "$2" hide_line "${@:3}"
}

# shown_step NAME LOG COMMAND...: the output is shown and kept in the log.
shown_step() {
  run_step "$1" "$2" show_line "${@:3}"
}

# apt_progress LINE: a relay filter for apt-get's output. About ten lines
# for the download however many packages come, and as many for unpacking
# and for setting up; the configuration chatter of each package stays in
# the log. Another package manager holding the lock (a desktop's automatic
# updates) is said once.
total=0 every=1 got=0 unpacked=0 set_up=0 waiting=false
apt_progress() {
  local line="$1" words
  case "$line" in
    *" upgraded, "*" newly installed, "*)
      read -ra words <<<"$line"
      total=$((words[0] + words[2]))
      every=$(((total + 9) / 10))
      ((every > 0)) || every=1
      ;;
    # apt-get update fetches its lists as Get: lines too, without a total.
    Get:*)
      ((total > 0 && (++got % every == 0 || got == total))) || return 1
      printf '    downloaded %d of %d\n' "$got" "$total"
      return
      ;;
    "Unpacking "*)
      ((++unpacked % every == 0 || unpacked == total)) || return 1
      printf '    unpacked %d of %d\n' "$unpacked" "$total"
      return
      ;;
    "Setting up "*)
      ((++set_up % every == 0 || set_up == total)) || return 1
      printf '    set up %d of %d\n' "$set_up" "$total"
      return
      ;;
    # apt repeats the line while it waits: only the first is shown, and
    # the others do not count as shown, so that the wait says it is still
    # at work like any silent step.
    "Waiting for cache lock: "*)
      ! $waiting || return 1
      waiting=true
      say "Waiting for another package manager to finish: ${line#Waiting for cache lock: }"
      return
      ;;
  esac
  return 1
}

# count N WORD: "1 package", "2 packages".
count() {
  if [ "$1" -eq 1 ]; then printf '%s %s' "$1" "$2"; else printf '%s %ss' "$1" "$2"; fi
}

# use_build FOLDER: keeps other set-up scripts out of the build folder
# FOLDER until this one ends (or calls leave_build), and says so while it
# waits for one. A build configured where the clone was before it moved is
# configured afresh.
use_build() {
  local folder="$1"
  mkdir -p "$folder"
  exec {build_lock}>"$folder.lock"
  if ! flock -n "$build_lock"; then
    say "Waiting for another set-up script that is using $folder"
    flock "$build_lock"
  fi
  local cache="$folder/CMakeCache.txt"
  if [ -f "$cache" ] && ! grep -qxF "CMAKE_CACHEFILE_DIR:INTERNAL=$folder" "$cache"; then
    say "The project has moved since $folder was configured: configuring it afresh"
    rm -rf "$cache" "$folder/CMakeFiles"
  fi
}

# leave_build: lets other set-up scripts into the build folder again.
leave_build() {
  exec {build_lock}>&-
}

# build_release: installs what is missing and builds the program and the
# renderer in the Release tree build/release, as scripts/run does.
build_release() {
  local build="$root/build/release"
  use_build "$build"
  unlocked "$root/scripts/install-deps" run
  quiet_step "Configuring the build (CMake, Release) in $build" "$logs/run-configure.log" \
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
  shown_step "Building the program and the renderer" "$logs/run-build.log" \
    cmake --build "$build" -j"$(nproc)" --target shaded-lettering shaded-lettering-render
}

# mirror_of debian|debian-security: the mirror apt already uses here for
# that archive, or nothing.
mirror_of() {
  apt-cache policy | awk -v path="$1" '$2 ~ "^https?://" && $2 ~ "/" path "/?$" { print $2; exit }'
}
