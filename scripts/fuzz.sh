#!/usr/bin/env bash
# fuzz.sh SECONDS [TARGET...]
#
# Runs each libFuzzer target (default: every one the fuzz preset built,
# build/fuzz/fuzz/fuzz_*) for SECONDS, starting from
# the checked-in seeds in fuzz/corpus/TARGET and growing a working corpus in
# build/fuzz/corpus/TARGET (never committed). Prints the executions reached;
# fails if a target finds a crash or a failed check (the input is saved in
# build/fuzz/artifacts/).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}; shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in build/fuzz/fuzz/fuzz_*; do
    [ -x "$program" ] && [ -f "$program" ] && targets+=("${program##*/fuzz_}")
  done
  [ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in build/fuzz/fuzz: make fuzz builds them" >&2; exit 1; }
fi

mkdir -p build/fuzz/artifacts
status=0
for t in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$t
  mkdir -p "$corpus"
  log=build/fuzz/fuzz_$t.log
  echo "== fuzz_$t for ${seconds}s"
  if build/fuzz/fuzz/fuzz_$t -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=4096 \
       -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/"$t"- \
       "$corpus" "fuzz/corpus/$t" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz_$t: $runs executions, no failure"
  else
    echo "fuzz_$t FAILED; the end of its log:"
    tail -40 "$log"
    status=1
  fi
done
exit $status
