#!/usr/bin/env bash
# compare_unit_symbols_test.sh CXX NM LIB_DIR LIST_DIR UNIT_DIR BUILD[:OPTION,...]...
#
# Each build's compare unit (UNIT_DIR/compare_BUILD.cpp), compiled
# unoptimised with its own options, must define no weak symbol. The linker
# keeps one copy of a weak symbol for the whole module, and that copy may be
# the one compiled for another build's instruction set: a std:: function
# template such as std::countr_zero, left out of line at -O0, would run AVX2
# code on a CPU the module chose SSE2 for. Exempt is __clang_call_terminate,
# which clang writes in every unit whose noexcept code calls a function not
# known to be noexcept (the intrinsics' C functions): a call of
# std::terminate, the same instructions whatever the options.
#
# The check is shown a unit it must reject first: std::countr_zero.
set -euo pipefail
cxx=$1 nm=$2 lib=$3 list=$4 units=$5
shift 5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# weak_symbols SOURCE OPTION...: the weak symbols its -O0 object defines.
weak_symbols() {
  local source=$1; shift
  "$cxx" -std=c++20 -O0 "$@" -I"$lib" -I"$list" -c "$source" -o "$work/unit.o"
  "$nm" --defined-only "$work/unit.o" | awk '$2 ~ /^[WVu]$/ && $3 != "__clang_call_terminate" && $3 !~ /^DW\.ref\./ { print $3 }'
}

status=0
cat >"$work/planted.cpp" <<'CPP'
#include <bit>
int planted(unsigned x) noexcept { return std::countr_zero(x); }
CPP
if [ -z "$(weak_symbols "$work/planted.cpp")" ]; then
  echo "FAILED: a unit calling std::countr_zero passed the check"
  status=1
fi

for entry in "$@"; do
  build=${entry%%:*}
  options=()
  [ -z "${entry#*:}" ] || IFS=, read -r -a options <<<"${entry#*:}"
  found=$(weak_symbols "$units/compare_$build.cpp" "${options[@]}")
  if [ -n "$found" ]; then
    echo "FAILED: the $build build's unit defines weak symbols:"
    echo "$found" | sed 's/^/  /'
    status=1
  else
    echo "ok: the $build build's unit defines no weak symbol"
  fi
done
exit $status
