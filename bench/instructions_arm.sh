#!/usr/bin/env bash
# instructions_arm.sh TARGET [CORPUS...]
#
# Guest instructions of an ARM target's compare (NEON and portable) against
# the byte compare (memcmp of that target's glibc, then the lengths), per
# comparison, on the generated sets and on each corpus given (default:
# those that bench/corpora.sh made in build/bench/corpora). TARGET is
#
#   arm64   the arm64 probe (build/bench-arm64) under qemu-aarch64
#   armhf   the 32-bit ARM probe (build/bench-armhf) under qemu-arm as a
#           Cortex-A15, a CPU with NEON (the portable build is the one a
#           CPU without NEON runs; qemu counts the same instructions)
#
# The comparisons are the ones std::sort makes, written once by the native
# probe (build/bench) and replayed by the target's probe under qemu-user,
# where qemu_instructions.py counts what runs inside each compare's
# functions.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: $0 arm64|armhf [CORPUS...]}
shift
native=build/bench/bench/quorvel_instructions
case "$target" in
  arm64)
    arm=build/bench-arm64/bench/quorvel_instructions qemu=qemu-aarch64 nm=aarch64-linux-gnu-nm
    word='unsigned long' cpu='' ;;
  armhf)
    arm=build/bench-armhf/bench/quorvel_instructions qemu=qemu-arm nm=arm-linux-gnueabihf-nm
    word='unsigned int' cpu=cortex-a15 ;;
  *) echo "$0: no target $target (arm64, armhf)" >&2; exit 2 ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

corpora=("$@")
if [ ${#corpora[@]} -eq 0 ]; then
  for f in build/bench/corpora/usr.paths build/bench/corpora/contents_300k.paths build/bench/corpora/node_modules.paths; do
    [ -f "$f" ] && corpora+=("$f")
  done
fi

# (The portable build's words are the register's, std::uintptr_t.)
declare -A functions=(
  [neon]='dirtraverse_collation_neon|NeonBlock|compare_levels_from'
  [portable]="dirtraverse_collation_portable|Words<$word>|compare_levels_from"
  [bytes]='bytes_collation|memcmp'
)

# count SET_ARGS... : one line "NAME instructions" per compare, in parallel.
count() {
  local tag=$1; shift
  "$native" pairs "$@" --pairs "$work/$tag.pairs" >/dev/null
  for name in neon portable bytes; do
    env ${cpu:+QEMU_CPU=$cpu} bench/qemu_instructions.py --qemu "$qemu" --nm "$nm" --functions "${functions[$name]}" \
      "$arm" compare "$name" "$@" --pairs "$work/$tag.pairs" >"$work/$tag.$name.out" 2>"$work/$tag.$name.err" &
  done
  wait
}

sets=(realistic adversarial)
for c in "${corpora[@]}"; do sets+=("$c"); done
for s in "${sets[@]}"; do
  tag=$(basename "$s" .paths)
  if [ -f "$s" ]; then count "$tag" --corpus "$s" & else count "$tag" "$s" & fi
done
wait

printf '| %-14s | %10s | %10s | %10s | %12s | %12s |\n' set neon portable bytes neon/portable neon/bytes
printf '|%s|%s|%s|%s|%s|%s|\n' ---------------- ------------ ------------ ------------ -------------- --------------
for s in "${sets[@]}"; do
  tag=$(basename "$s" .paths)
  n=$(sed -n 's/^compares //p' "$work/$tag.neon.out")
  per() { awk -v c="$(sed -n 's/^instructions //p' "$work/$tag.$1.err")" -v n="$n" 'BEGIN { if (c == 0) exit 1; printf "%.1f", c / n }'; }
  ne=$(per neon); po=$(per portable); by=$(per bytes)
  printf '| %-14s | %10s | %10s | %10s | %12s | %12s |\n' "$tag" "$ne" "$po" "$by" \
    "$(awk -v a="$ne" -v b="$po" 'BEGIN { printf "%.3f", a / b }')" "$(awk -v a="$ne" -v b="$by" 'BEGIN { printf "%.3f", a / b }')"
done
echo
echo "(guest instructions per comparison under $qemu${cpu:+ as a $cpu}; target: neon/portable <= 0.6)"
