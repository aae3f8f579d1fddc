#!/usr/bin/env bash
# instructions.sh BUILD_DIR
#
# Instruction counts (callgrind) of the compare alone (the SSE2 build the
# product uses and the portable one, on realistic and adversarial paths) and
# of ORDER BY and CREATE INDEX on 100k realistic paths, with DIRTRAVERSE
# against the byte-compare custom collation (the fair floor) and BINARY. Repeatable on a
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
  for set in realistic adversarial; do
    run "cmp_dirtraverse_$set" --collect-atstart=no --toggle-collect='quorvel::dirtraverse_compare(*' \
        "$probe" compare dirtraverse "$set" &
    run "cmp_portable_$set" --collect-atstart=no --toggle-collect='quorvel::dirtraverse_compare_portable*' \
        "$probe" compare portable "$set" &
    run "cmp_bytes_$set" --collect-atstart=no --toggle-collect='quorvel_bench::byte_compare*' \
        "$probe" compare bytes "$set" &
  done
  for stmt in order index; do
    for coll in DIRTRAVERSE BYTES BINARY; do
      run "sql_${stmt}_$coll" --collect-atstart=no "$probe" sql "$stmt" "$coll" &
    done
  done
  wait
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
per() { awk -v a="$1" -v n="$2" 'BEGIN { printf "%.1f", a / n }'; }
row() { printf '| %-50s | %15s | %15s | %6s | %-7s |\n' "$@"; }

mean=$(sed -n 's/^mean_path_bytes //p' "$work/cmp_dirtraverse_realistic.out")
echo
echo "Instruction counts (callgrind), 100k paths (realistic: mean $mean bytes a path):"
echo
row measurement DIRTRAVERSE floor ratio target
printf '|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..52})" "$(printf -- '-%.0s' {1..17})" \
  "$(printf -- '-%.0s' {1..17})" "--------" "---------"
for set in realistic adversarial; do
  compares=$(sed -n 's/^compares //p' "$work/cmp_dirtraverse_$set.out")
  by=$(collected "cmp_bytes_$set")
  target=$([ $set = realistic ] && echo "<= 1.60" || echo "")
  dt=$(collected "cmp_dirtraverse_$set")
  row "compare alone, $set, per comparison (SSE2)" "$(per "$dt" "$compares")" "$(per "$by" "$compares")" \
    "$(ratio "$dt" "$by")" "$target"
  pt=$(collected "cmp_portable_$set")
  row "compare alone, $set, per comparison (portable)" "$(per "$pt" "$compares")" "$(per "$by" "$compares")" \
    "$(ratio "$pt" "$by")" ""
done
for stmt in order index; do
  label=$([ $stmt = order ] && echo "ORDER BY p COLLATE X" || echo "CREATE INDEX ... (p COLLATE X)")
  d=$(collected "sql_${stmt}_DIRTRAVERSE"); b=$(collected "sql_${stmt}_BYTES"); n=$(collected "sql_${stmt}_BINARY")
  row "$label, X = BYTES" "$d" "$b" "$(ratio "$d" "$b")" "<= 1.05"
  row "$label, X = BINARY" "$d" "$n" "$(ratio "$d" "$n")" ""
done
echo
echo "(floor of the compare: memcmp of the common length, then the lengths; of the"
echo "statements: the same statement with BYTES, a custom collation doing that)"
