# Sourced by the install and package scripts: brings the release build up to
# date (quick when it is) or, when there is none, installs the dependencies
# and builds it. Run through sudo, it builds as the user who asked, so the
# build folder stays theirs. Output goes to build/logs/<name>-build.log.
ensure_release_build() {
  local name=$1
  mkdir -p build/logs
  local log=build/logs/$name-build.log
  local as=()
  if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    as=(sudo -u "$SUDO_USER" --)
  fi
  if [ -f build/release/build.ninja ]; then
    "${as[@]}" cmake --build build/release >"$log" 2>&1 || { echo "$name: the build failed, see $log" >&2; return 1; }
  else
    echo "$name: building the release build (scripts/build.sh release, log in $log) ..."
    scripts/install-deps.sh
    "${as[@]}" scripts/build.sh release >"$log" 2>&1 || { echo "$name: the build failed, see $log" >&2; return 1; }
  fi
}
