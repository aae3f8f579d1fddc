# Sourced by scripts/wine-run.sh and scripts/wine-arm64-run.sh.
#
# wine_start WINE ARG...: runs WINE ARG... and exits with its status. Now
# and then, on a loaded machine, Wine fails to start the program at all
# (its start.exe: "Application could not be started, ..." then
# "ShellExecuteEx failed: Internal error."): that start, in which nothing
# of the program ran, is tried once more. Any other failure is the test's.
# The program's standard error follows its run, whole.
wine_start() {
  local errors status attempt
  errors=$(mktemp)
  for attempt in 1 2; do
    status=0
    "$@" 2>"$errors" || status=$?
    cat "$errors" >&2
    if [ $status -eq 0 ] || [ $attempt -eq 2 ] || ! grep -q '^ShellExecuteEx failed' "$errors"; then
      break
    fi
    echo "wine: Wine did not start ${2:-the program}; starting it once more" >&2
  done
  rm -f "$errors"
  exit $status
}
