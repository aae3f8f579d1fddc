#!/usr/bin/env bash
# dbbrowser_test.sh MODULE [OUT]
#
# DB Browser for SQLite (Debian's sqlitebrowser 3.12) in a real window, on
# an Xvfb display of its own, driven with xdotool as a person would, as
# docs/tools.md says to use it:
#   - the module in its extensions setting, on the command line
#     (-o extensions/list=MODULE) and in its configuration file
#     (~/.config/sqlitebrowser/sqlitebrowser.conf, [extensions] list=):
#     the WITHOUT ROWID table browsed with no prompt, its rows in
#     DIRTRAVERSE order (the cells, copied from the window to the
#     clipboard and read back with xclip); a row inserted through its
#     Execute SQL tab and written (Ctrl+S), then the file checked with the
#     module in the sqlite3 shell: the rows in order, integrity_check ok;
#   - the trap: without the module it asks "Collation needed! Proceed?";
#     Enter answers it, and goes on with a stand-in collation (Yes is the
#     default button): the same insert is then written out of order,
#     integrity_check with the module reports the damage, a row it wrote is
#     not found by its key, and REINDEX with the module repairs it.
# A screenshot of each state goes into OUT (default build/tools/dbbrowser),
# with the program's output.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/scripts/check.sh"
module=$(readlink -f "$1")
out=$(mkdir -p "${2:-$root/build/tools/dbbrowser}" && cd "${2:-$root/build/tools/dbbrowser}" && pwd)
rm -f "$out"/*.png "$out"/*.log "$out"/*.db
work=$(mktemp -d)
xvfb="" app=""
cleanup() {
  [ -z "$app" ] || kill "$app" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# An Xvfb display of its own: -displayfd writes the number it took.
exec 9<> "$work/display"
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

paths="'/b/z', '/a/x/1', '/a/y', '/c', '/a/x', '/b', '/a'"
make_db() {
  sqlite3 -bail "$1" -cmd ".load $module" \
    "CREATE TABLE files(path TEXT COLLATE DIRTRAVERSE PRIMARY KEY) WITHOUT ROWID;
     INSERT INTO files VALUES $(sed "s/, /), (/g; s/^/(/; s/$/)/" <<<"$paths");"
}
# with_module DB SQL: the sqlite3 shell with the module.
with_module() { sqlite3 "$1" -cmd ".load $module" "$2" 2>&1; }

# wait_for TITLE SECONDS: until a window of that title (a regular expression) exists.
wait_for() {
  local i
  for i in $(seq $(($2 * 10))); do
    xdotool search --name "$1" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
windows() { { xdotool search --name "$1" 2>/dev/null || true; } | wc -l; }
shot() { import -window root "$out/$1.png"; }
# start HOME DB [OPTION...]: sqlitebrowser on DB, browsing files, with HOME.
start() {
  local home=$1 db=$2
  shift 2
  HOME=$home sqlitebrowser "$@" -t files "$db" >"$out/$(basename "$db" .db).log" 2>&1 &
  app=$!
  wait_for "^DB Browser for SQLite - $db\$" 30
  sleep 2  # the browse query, and a prompt if one comes
}
stop() { kill "$app"; wait "$app" 2>/dev/null || true; app=""; }
# The seven cells of the Browse Data tab, copied from the window (one per
# line): the first clicked, the seventh shift-clicked, Ctrl+C; again until
# the clipboard has them (up to 10 times). (The xclip that empties the
# clipboard first stays in the background until something else takes it,
# so its output goes nowhere.)
cells() {
  local copied=""
  for _ in $(seq 10); do
    printf '' | xclip -selection clipboard >/dev/null 2>&1
    xdotool mousemove 40 201 click 1
    sleep 0.3
    xdotool mousemove 40 364 keydown shift click 1 keyup shift
    sleep 0.3
    xdotool key ctrl+c
    sleep 0.5
    copied=$(xclip -o -selection clipboard 2>/dev/null </dev/null | tr -d '\r' | paste -sd ' ' -)
    [ -z "$copied" ] || break
    # At times it answers Ctrl+C with "The database is currently busy:
    # reading rows. Do you want to abort that other operation?", which
    # holds the reading up: Enter is its default, No; Escape then leaves
    # the cell editor that Enter opens where no such question was asked.
    shot cells-not-copied
    xdotool key Return
    sleep 1
    xdotool key Escape
    sleep 1
  done
  echo "$copied"
}
# rows DB: the number of rows in the file, as another connection sees it.
rows() { sqlite3 "$1" -cmd ".load $module" -cmd ".timeout 5000" "SELECT count(*) FROM files;" 2>/dev/null || echo unreadable; }
# insert DB VALUES: typed into the Execute SQL tab (replacing what it
# holds), run (Ctrl+Return) and written (Ctrl+S, again until the file has
# the rows); all of it again, up to 3 times, while the file has not changed.
# With a third argument, a prompt that is open first is answered with Enter.
insert() {
  local before attempt
  before=$(rows "$1")
  for attempt in 1 2 3; do
    while [ -n "${3:-}" ] && [ "$(windows '^Collation needed')" != 0 ]; do xdotool key Return; sleep 1; done
    xdotool mousemove 427 80 click 1
    sleep 0.7
    xdotool mousemove 270 250 click 1
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 15 "INSERT INTO files VALUES $2;"
    xdotool key ctrl+Return
    for _ in $(seq 5); do
      sleep 1
      xdotool key ctrl+s
      sleep 0.5
      [ "$(rows "$1")" = "$before" ] || return 0
    done
    shot "insert-not-written-$(basename "$1" .db)-$attempt"
  done
}
ordered="/a /b /c /a/x /a/y /a/x/1 /b/z"
new="('/a/x/0'), ('/b/a'), ('/a/abcdefgh')"
after="/a /b /c /a/abcdefgh /a/x /a/y /a/x/0 /a/x/1 /b/a /b/z"

echo "sqlitebrowser $(dpkg-query -W -f='${Version}' sqlitebrowser), on $DISPLAY"

# with_module_set WHAT SHOT HOME DB [ARGUMENT...]: DB Browser started on a
# new DB with HOME, the module set there (HOME's configuration file) or by
# the ARGUMENTs: no prompt, the rows in DIRTRAVERSE order in the window, and
# the insert written in order, integrity_check ok with the module; SHOT
# names its screenshot while browsing.
with_module_set() {
  local what=$1 shot_name=$2 home=$3 db=$4
  shift 4
  make_db "$db"
  start "$home" "$db" "$@"
  shot "$shot_name"
  output=$(windows '^Collation needed'); status=0
  check "$what: no prompt" '[ "$output" = 0 ]'
  output=$(cells); status=0
  check "$what: the rows in DIRTRAVERSE order in the window" '[ "$output" = "$ordered" ]'
  insert "$db" "$new"
}
# written WHAT DB: after DB Browser stopped, the insert in DB in order and
# integrity_check ok, with the module.
written() {
  output=$(with_module "$2" "SELECT group_concat(path, ' ') FROM files; PRAGMA integrity_check;"); status=0
  check "$1: the insert written, in order, integrity_check ok" '[ "$output" = "$after"$'"'"'\n'"'"'ok ]'
}

# 1. The command-line setting.
home=$work/home-cli
mkdir -p "$home"
with_module_set "command line" 1-extension-browse "$home" "$work/cli.db" -o "extensions/list=$module"
shot 2-extension-insert-written
stop
written "command line" "$work/cli.db"

# 2. The configuration file.
home=$work/home-conf
mkdir -p "$home/.config/sqlitebrowser"
printf '[extensions]\nlist=%s\n' "$module" >"$home/.config/sqlitebrowser/sqlitebrowser.conf"
with_module_set "configuration file" 3-configuration-browse "$home" "$work/conf.db"
stop
written "configuration file" "$work/conf.db"

# 3. The trap: no module.
home=$work/home-none
mkdir -p "$home"
make_db "$work/none.db"
start "$home" "$work/none.db"
wait_for '^Collation needed! Proceed\?$' 20 || true
sleep 0.5
shot 4-no-extension-prompt
output=$(windows '^Collation needed! Proceed\?$'); status=0
check "no extension: it asks \"Collation needed! Proceed?\"" '[ "$output" -ge 1 ]'
# Enter, as many times as it asks: the default button answers.
for _ in $(seq 10); do
  [ "$(windows '^Collation needed')" = 0 ] && break
  xdotool key Return
  sleep 1
done
output=$(windows '^Collation needed'); status=0
check "no extension: Enter answers the prompt" '[ "$output" = 0 ]'
shot 5-no-extension-after-enter
insert "$work/none.db" "$new" answering
shot 6-no-extension-insert-written
stop
output=$(with_module "$work/none.db" "SELECT count(*) FROM files; PRAGMA integrity_check;"); status=0
# Enter was Yes: the rows went in with the stand-in collation, out of order.
check "no extension: Enter is Yes, the insert is written with a stand-in collation" '[ "$(head -1 <<<"$output")" = 10 ]'
check "no extension: integrity_check with the module reports the damage" \
  'grep -qx "row not in PRIMARY KEY order for files" <<<"$output"'
echo "integrity_check after the stand-in:"; sed 's/^/  /' <<<"$output"
output=$(with_module "$work/none.db" "SELECT count(*) FROM files WHERE path = '/a/x/0';"); status=0
check "no extension: a row it wrote is not found by its key" '[ "$output" = 0 ]'
output=$(with_module "$work/none.db" "REINDEX files; SELECT group_concat(path, ' ') FROM files; PRAGMA integrity_check;"); status=0
check "no extension: REINDEX with the module repairs it" '[ "$output" = "$after"$'"'"'\n'"'"'ok ]'
echo "screenshots: $out"
finish
