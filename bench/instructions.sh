#!/usr/bin/env bash
# instructions.sh BUILD_DIR
#
# Instruction counts (callgrind) of the compare alone and of ORDER BY and
# CREATE INDEX on 100k realistic paths, with DIRTRAVERSE against the
# byte-compare custom collation (the fair floor) and BINARY. Repeatable on a
# loaded machine; prints a table with the ratios and the targets.
set -euo pipefail
build=${1:-build/bench}
probe=$build/bench/quorvel_instructions
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run NAME ARGS...: callgrind collecting only where the probe says so.
run() {
  local name=$1; shift
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" >"$work/$name.out" 2>"$work/$name.err"
}
collected() { sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/$1.err" | tail -1; }

{
  run cmp_dirtraverse --collect-atstart=no --toggle-collect='quorvel::dirtraverse_compare*' \
      "$probe" compare dirtraverse &
  run cmp_bytes --collect-atstart=no --toggle-collect='quorvel_bench::byte_compare*' \
      "$probe" compare bytes &
  for stmt in order index; do
    for coll in DIRTRAVERSE BYTES BINARY; do
      run "sql_${stmt}_$coll" --collect-atstart=no "$probe" sql "$stmt" "$coll" &
    done
  done
  wait
}

compares=$(sed -n 's/^compares //p' "$work/cmp_dirtraverse.out")
mean=$(sed -n 's/^mean_path_bytes //p' "$work/cmp_dirtraverse.out")
dt=$(collected cmp_dirtraverse); by=$(collected cmp_bytes)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
per() { awk -v a="$1" -v n="$2" 'BEGIN { printf "%.1f", a / n }'; }

echo
echo "Instruction counts (callgrind), 100k realistic paths, mean $mean bytes a path:"
echo
printf '| %-44s | %15s | %15s | %6s | %-7s |\n' measurement DIRTRAVERSE floor ratio target
printf '|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..46})" "$(printf -- '-%.0s' {1..17})" \
  "$(printf -- '-%.0s' {1..17})" "--------" "---------"
printf '| %-44s | %15s | %15s | %6s | %-7s |\n' "compare alone, per comparison ($compares)" \
  "$(per "$dt" "$compares")" "$(per "$by" "$compares")" "$(ratio "$dt" "$by")" "<= 3.00"
for stmt in order index; do
  label=$([ $stmt = order ] && echo "ORDER BY p COLLATE X" || echo "CREATE INDEX ... (p COLLATE X)")
  d=$(collected "sql_${stmt}_DIRTRAVERSE"); b=$(collected "sql_${stmt}_BYTES"); n=$(collected "sql_${stmt}_BINARY")
  printf '| %-44s | %15s | %15s | %6s | %-7s |\n' "$label, X = BYTES" "$d" "$b" "$(ratio "$d" "$b")" "<= 1.10"
  printf '| %-44s | %15s | %15s | %6s | %-7s |\n' "$label, X = BINARY" "$d" "$n" "$(ratio "$d" "$n")" ""
done
