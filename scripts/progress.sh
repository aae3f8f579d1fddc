# progress.sh: sourced by the install scripts (". scripts/progress.sh").
#
# with_progress LOG COMMAND...
#   Runs COMMAND with its standard output and error in the file LOG, and says
#   what it is doing as it goes: every QUORVEL_PROGRESS_INTERVAL seconds
#   (default 10), a line on standard error "  N s: <the last line COMMAND
#   printed>"; where it prints apt-get's status lines (-o APT::Status-Fd=1),
#   the last of them, as "downloading 40% (...)" or "installing 55% (...)";
#   while COMMAND has printed nothing, "  N s: waiting for WHAT", where WHAT
#   is $progress_what if the caller set it, else COMMAND's words (up to 80
#   characters). Returns COMMAND's status; LOG is the caller's to show or
#   remove. A command run by sudo must not ask for a password in there (the
#   lines would overwrite the prompt): see sudo_ready.
#
# run_logged LABEL COMMAND...
#   Says "LABEL", runs COMMAND through with_progress, then says how long it
#   took (all on standard error); on failure shows everything COMMAND
#   printed and returns its status.
#
# sudo_ready
#   Where sudo will need a password, asks for it now, in the foreground,
#   with nothing else writing to the terminal (sudo -v), and says why first;
#   then the commands that run under sudo in with_progress do not ask.

with_progress() {
  local log=$1 interval=${QUORVEL_PROGRESS_INTERVAL:-10}
  shift
  local start=$SECONDS pid reporter status=0 what=${progress_what:-$*}
  what=${what:0:80}
  "$@" >"$log" 2>&1 &
  pid=$!
  (
    nap=""
    trap 'kill $nap 2>/dev/null; exit 0' TERM
    while :; do
      sleep "$interval" </dev/null >/dev/null 2>&1 &
      nap=$!
      wait $nap
      tail -c 4096 "$log" | tr '\r' '\n' >"$log.tail"
      # apt-get's status line, where it writes them, else the last line.
      last=$(grep -E '^(dl|pm)status:' "$log.tail" | tail -n 1 || true)
      [ -n "$last" ] || last=$(grep -v '^[[:space:]]*$' "$log.tail" | tail -n 1 || true)
      case "$last" in
        dlstatus:*) last=$(awk -F: '{ printf "downloading %d%% (%s)", $3, $4 }' <<<"$last") ;;
        pmstatus:*) last=$(awk -F: '{ printf "installing %d%% (%s)", $3, $4 }' <<<"$last") ;;
      esac
      last=$(sed 's/^[[:space:]]*//' <<<"$last")
      [ -n "$last" ] && last=${last:0:120} || last="waiting for $what"
      echo "  $((SECONDS - start)) s: $last" >&2
    done
  ) &
  reporter=$!
  wait "$pid" || status=$?
  kill "$reporter" 2>/dev/null
  wait "$reporter" 2>/dev/null
  rm -f "$log.tail"
  return $status
}

run_logged() {
  local label=$1 log start=$SECONDS status=0
  shift
  log=$(mktemp)
  echo "$label" >&2
  progress_what=$label with_progress "$log" "$@" || status=$?
  if [ $status -eq 0 ]; then
    echo "  done in $((SECONDS - start)) s" >&2
  else
    cat "$log" >&2
    echo "  $label: failed (exit status $status) after $((SECONDS - start)) s" >&2
  fi
  rm -f "$log"
  return $status
}

sudo_ready() {
  sudo -n true 2>/dev/null && return 0
  echo "sudo asks for your password to install the packages (apt-get)" >&2
  sudo -v
}
