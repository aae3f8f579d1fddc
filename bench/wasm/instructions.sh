#!/usr/bin/env bash
# bench/wasm/instructions.sh [PAIRS_PER_SET]
#
# Instructions per comparison of the two WebAssembly compares (SIMD128 and
# portable) against the byte compare, counted by wabt's interpreter
# (wasm-interp --trace: one line per instruction it executes, the same
# count whatever the machine's load), on PAIRS_PER_SET (default 5000) of
# the comparisons std::sort makes in each real corpus that bench/corpora.sh
# made, evenly spaced. The native probe (build/bench, make build-bench)
# writes the comparisons; the probes are built in build/bench-wasm from the
# wasm preset with those pairs compiled in (bench/wasm/probe.cpp).
set -euo pipefail
cd "$(dirname "$0")/../.."
count=${1:-5000}
native=build/bench/bench/quorvel_instructions
[ -x "$native" ] || { echo "instructions.sh: no $native (make build-bench)" >&2; exit 1; }
command -v wasm-interp >/dev/null || { echo "instructions.sh: no wasm-interp (scripts/install-deps.sh bench)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sets=()
specs=()
for name in usr contents_300k node_modules; do
  corpus=build/bench/corpora/$name.paths
  [ -s "$corpus" ] || continue
  "$native" pairs --corpus "$corpus" --pairs "$work/$name.pairs" >/dev/null
  sets+=("$name")
  specs+=("$name=$corpus,$work/$name.pairs")
done
[ ${#sets[@]} -gt 0 ] || { echo "instructions.sh: no corpora (bench/corpora.sh)" >&2; exit 1; }
mkdir -p build/bench-wasm
bench/wasm/sample_pairs.py build/bench-wasm/probe_pairs.inc "$count" "${specs[@]}"
cmake --preset wasm -B build/bench-wasm -DQUORVEL_BUILD_BENCH=ON -DQUORVEL_BUILD_TESTS=OFF \
  -DQUORVEL_WASM_PROBE_PAIRS="$PWD/build/bench-wasm/probe_pairs.inc" >/dev/null
cmake --build build/bench-wasm --target quorvel_wasm_probe quorvel_wasm_probe_simd128 >/dev/null

# counts PROBE: "EXPORT INSTRUCTIONS" for each export, the instructions the
# interpreter traces while it runs it (the module's constructors, which it
# runs first, included: the same in every export, so they cancel out).
counts() {
  wasm-interp --trace --run-all-exports "$1" 2>&1 |
    awk '/^>>> running export/ { e = substr($4, 2, length($4) - 3) } /^#/ { n[e]++ } END { for (e in n) print e, n[e] }'
}
counts build/bench-wasm/quorvel_wasm_probe_simd128.wasm | sed 's/^/simd128 /' >"$work/counts"
counts build/bench-wasm/quorvel_wasm_probe.wasm | sed 's/^/portable /' >>"$work/counts"
count_of() { awk -v p="$1" -v e="$2" '$1 == p && $2 == e { print $3 }' "$work/counts"; }

printf '%-14s | %8s | %8s | %8s | %14s | %14s\n' set simd128 portable bytes simd128/bytes portable/bytes
for name in "${sets[@]}"; do
  pairs=$(grep -o "k_${name}_pairs, [0-9]*" build/bench-wasm/probe_pairs.inc | awk '{print $2}')
  simd128=$(( $(count_of simd128 "dirtraverse_$name") - $(count_of simd128 "none_$name") ))
  portable=$(( $(count_of portable "dirtraverse_$name") - $(count_of portable "none_$name") ))
  bytes=$(( $(count_of portable "bytes_$name") - $(count_of portable "none_$name") ))
  awk -v n="$name" -v s="$simd128" -v p="$portable" -v b="$bytes" -v k="$pairs" \
    'BEGIN { printf "%-14s | %8.1f | %8.1f | %8.1f | %14.3f | %14.3f\n", n, s / k, p / k, b / k, s / b, p / b }'
done
echo "(wasm-interp instructions per comparison, $count comparisons a set; bytes: wasi-libc's memcmp, a byte"
echo " loop, then the lengths)"
