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
  # Tested by `if`, so that errexit does not end the script on the failed
  # pipeline before the failure line is printed.
  if ! "$@" 2>&1 | tee "$log"; then
    fail "$name" "$log"
  fi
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
  "$root/scripts/install-deps" run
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
