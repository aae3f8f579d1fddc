#!/usr/bin/env bash
# instructions.sh [BUILD_DIR] [OPTION...]
#
# Instruction counts (callgrind) of the compare alone (each build named, on
# the comparisons std::sort makes), with the branches callgrind's branch
# simulation mispredicts in it, and of ORDER BY and CREATE INDEX, with
# DIRTRAVERSE against the byte-compare custom collation BYTES (the fair
# floor) and BINARY, on every set side by side: the generated realistic and
# adversarial paths (100k each) and each real corpus present
# (bench/corpora.sh). Repeatable on a loaded machine; prints one table a set
# with the ratios and the targets, and the kinds of compared pairs in it.
#
#   BUILD_DIR              the build holding bench/quorvel_instructions
#                          (default build/bench)
#   --compare NAME=PATTERN a compare to count: quorvel_instructions'
#                          NAME, collected in the functions PATTERN matches
#                          (callgrind --toggle-collect; callees included).
#                          Repeatable; the first is the product's and carries
#                          the target. Default: avx2 where this CPU has
#                          it, then sse2 and portable, each
#                            NAME='quorvel::dirtraverse_collation_NAME*'
#   --no-sql               the compare alone only (for a build whose
#                          statements do not matter, e.g. 32-bit x86)
#   --corpora DIR          where the corpora are (default build/bench/corpora):
#                          usr, contents_300k and node_modules, those present
#   --corpus FILE          a corpus file instead (repeatable)
#   --jobs N               callgrind runs at a time (default: the cores)
set -euo pipefail
build=build/bench
case ${1:-} in -*|"") ;; *) build=$1; shift ;; esac
compares=()
sql=yes
corpora_dir=build/bench/corpora
corpus_files=()
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case $1 in
    --compare) compares+=("$2"); shift 2 ;;
    --no-sql) sql=no; shift ;;
    --corpora) corpora_dir=$2; shift 2 ;;
    --corpus) corpus_files+=("$2"); shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    *) echo "instructions.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
if [ ${#compares[@]} -eq 0 ]; then
  for name in avx2 sse2 portable; do
    [ $name != avx2 ] || grep -qw avx2 /proc/cpuinfo 2>/dev/null || continue
    compares+=("$name=quorvel::dirtraverse_collation_$name*")
  done
fi
if [ ${#corpus_files[@]} -eq 0 ]; then
  for name in usr contents_300k node_modules; do
    [ -s "$corpora_dir/$name.paths" ] && corpus_files+=("$corpora_dir/$name.paths")
  done
fi

probe=$build/bench/quorvel_instructions
[ -x "$probe" ] || { echo "instructions.sh: no $probe" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sets: a name each, and the arguments that give it to the probe.
sets=(realistic adversarial)
declare -A source=([realistic]=realistic [adversarial]=adversarial)
for file in "${corpus_files[@]}"; do
  name=$(basename "$file" .paths)
  sets+=("$name")
  source[$name]="--corpus $file"
done

# pool: waits while N jobs run.
pool() { while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done; }
# run NAME COMMAND...: in the background, output in $work/NAME.{out,err,rc}.
run() {
  local name=$1; shift
  pool
  { rc=0; "$@" >"$work/$name.out" 2>"$work/$name.err" || rc=$?; echo $rc >"$work/$name.rc"; } &
}
# callgrind NAME ARGS...: the probe under callgrind, collecting only where
# the arguments or the probe say so.
callgrind() {
  local name=$1; shift
  run "$name" valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@"
}

# The compared pairs of each set, made once natively; their kinds.
for set in "${sets[@]}"; do
  # shellcheck disable=SC2086  # source[] holds arguments
  run "pairs_$set" "$probe" pairs ${source[$set]} --pairs "$work/$set.pairs"
done
wait
for set in "${sets[@]}"; do
  [ "$(cat "$work/pairs_$set.rc")" = 0 ] || { cat "$work/pairs_$set.err" >&2; exit 1; }
  # shellcheck disable=SC2086
  "$probe" kinds ${source[$set]} --pairs "$work/$set.pairs" >"$work/kinds_$set.out"
done

for set in "${sets[@]}"; do
  for entry in "${compares[@]}" 'bytes=quorvel_bench::bytes_collation*'; do
    # shellcheck disable=SC2086
    callgrind "cmp_${entry%%=*}_$set" --collect-atstart=no --toggle-collect="${entry#*=}" --branch-sim=yes \
      "$probe" compare "${entry%%=*}" ${source[$set]} --pairs "$work/$set.pairs"
  done
  if [ $sql = yes ] && [ "$set" != adversarial ]; then
    for stmt in order index; do
      for coll in DIRTRAVERSE BYTES BINARY; do
        # shellcheck disable=SC2086
        callgrind "sql_${stmt}_${coll}_$set" --collect-atstart=no "$probe" sql "$stmt" "$coll" ${source[$set]}
      done
    done
  fi
done
wait

# collected NAME: the instructions of a run, or the run's error and exit.
collected() {
  if [ "$(cat "$work/$1.rc")" != 0 ]; then
    echo "instructions.sh: $1 failed:" >&2
    grep -v '^==' "$work/$1.err" | tail -5 >&2
    exit 1
  fi
  local n
  n=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/$1.err" | tail -1)
  if [ "${n:-0}" = 0 ]; then
    echo "instructions.sh: $1 collected nothing (does its --compare pattern name a function of this build?)" >&2
    exit 1
  fi
  echo "$n"
}
# mispredicted NAME: the branches that callgrind's branch simulation
# mispredicted in a run made with --branch-sim=yes (conditional and
# indirect: its events Bcm and Bim).
mispredicted() {
  awk '/Events    :/ { for (i = 4; i <= NF; i++) name[i] = $i }
       /Collected :/ { for (i = 4; i <= NF; i++) if (name[i] == "Bcm" || name[i] == "Bim") n += $i }
       END { print n + 0 }' "$work/$1.err"
}
value() { sed -n "s/^$2 //p" "$work/$1.out"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
# per A N [DECIMALS]: A / N, with DECIMALS (default 1) decimals.
per() { awk -v a="$1" -v n="$2" -v d="${3:-1}" 'BEGIN { printf "%.*f", d, a / n }'; }
row() { printf '| %-50s | %15s | %15s | %6s | %-7s |\n' "$@"; }

for set in "${sets[@]}"; do
  k=kinds_$set
  echo
  echo "$set: $(value "$k" paths) paths, $(value "$k" mean_path_bytes) bytes a path on average," \
    "$(value "$k" compares) comparisons (std::sort), instruction counts (callgrind):"
  echo
  row measurement DIRTRAVERSE floor ratio target
  printf '|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..52})" "$(printf -- '-%.0s' {1..17})" \
    "$(printf -- '-%.0s' {1..17})" "--------" "---------"
  n=$(value "$k" compares)
  by=$(collected "cmp_bytes_$set")
  target=$([ "$set" = adversarial ] && echo "" || echo "<= 1.60")
  for entry in "${compares[@]}"; do
    name=${entry%%=*}
    dt=$(collected "cmp_${name}_$set")
    row "compare alone, per comparison ($name)" "$(per "$dt" "$n")" "$(per "$by" "$n")" "$(ratio "$dt" "$by")" \
      "$target"
    target=""
  done
  bm=$(mispredicted "cmp_bytes_$set")
  for entry in "${compares[@]}"; do
    name=${entry%%=*}
    dm=$(mispredicted "cmp_${name}_$set")
    row "mispredicted branches per comparison ($name)" "$(per "$dm" "$n" 2)" "$(per "$bm" "$n" 2)" \
      "$(ratio "$dm" "$bm")" ""
  done
  if [ $sql = yes ] && [ "$set" != adversarial ]; then
    for stmt in order index; do
      label=$([ $stmt = order ] && echo "ORDER BY p COLLATE X" || echo "CREATE INDEX ... (p COLLATE X)")
      d=$(collected "sql_${stmt}_DIRTRAVERSE_$set")
      b=$(collected "sql_${stmt}_BYTES_$set")
      c=$(collected "sql_${stmt}_BINARY_$set")
      row "$label, X = BYTES" "$d" "$b" "$(ratio "$d" "$b")" "<= 1.05"
      row "$label, X = BINARY" "$d" "$c" "$(ratio "$d" "$c")" ""
    done
  fi
  echo
  rare=""
  for kind in first_byte:"at the first byte" equal:"equal"; do
    share=$(value "$k" "share_${kind%%:*}")
    [ "$share" = 0.0 ] || rare="$rare, ${kind#*:} $share%"
  done
  echo "Compared pairs: first difference at a component's start $(value "$k" share_component_start)%," \
    "inside a name $(value "$k" share_inside_name)%, one value a prefix of the other $(value "$k" share_prefix)%$rare;"
  echo "shorter value of at most one block (the short path): 32 bytes $(value "$k" share_short_avx2)% (AVX2)," \
    "16 bytes $(value "$k" share_short_vector)% (SSE2, NEON, SIMD128)," \
    "one word of $(value "$k" word_bytes) bytes $(value "$k" share_short_word)% (portable);"
  echo "first difference at byte $(value "$k" mean_first_difference) on average" \
    "(shorter value $(value "$k" mean_shorter_bytes) bytes)."
done
echo
echo "(floor of the compare: memcmp of the common length, then the lengths; of the"
echo "statements: the same statement with BYTES, a custom collation doing that)"
