#!/usr/bin/env bash
# check_dll_exports.sh OBJDUMP MODULE.dll
#
# OBJDUMP: the toolchain's objdump (llvm-objdump; GNU objdump reads the
# x86 and x64 DLLs too).
#
# The Windows DLL must export exactly its two entry points, undecorated (a
# __stdcall export would read name@12 and SQLite's loader would not find
# it), and import only Windows system DLLs: no libgcc, libstdc++,
# libwinpthread or SQLite DLL. Its entry point is the module's own, which
# does nothing, and it imports only C string functions; the 32-bit DLL is
# marked NO_SEH. It reads nothing from the environment, has
# no libgcc CPU probe (its start-up routine __cpu_indicator_init: the module
# asks the CPU itself), and in the 32-bit DLL only the SSE2 build of the
# compare, chosen at run time, uses SSE instructions, and no function moves
# 128-bit values to a stack slot it assumes 16-byte aligned; in the 64-bit
# DLL none moves 256-bit values to one it assumes 32-byte aligned.
set -u
objdump=$1 module=$2
fail=0
dump=$("$objdump" -p "$module")

# check_aligned_stack_moves ARCH: no function moves a vector register with
# an aligned move to or from the stack unless it aligns its stack itself,
# as clang does where it needs to (aligned_stack_moves.awk: on x86 the xmm
# registers, on x64 the ymm and zmm ones).
check_aligned_stack_moves() {
  local aligned
  aligned=$("$objdump" -d --no-show-raw-insn "$module" | awk -v arch="$1" -f "$(dirname "$0")/aligned_stack_moves.awk")
  if [ -n "$aligned" ]; then
    echo "FAILED: aligned vector moves on the stack in a function that does not align its stack:" >&2
    printf '%s\n' "$aligned" >&2
    fail=1
  else
    echo "aligned vector moves on the stack ($1): none outside a function that aligns its stack"
  fi
}

# GNU objdump lists "[   0] NAME" under "[Ordinal/Name Pointer] Table";
# llvm-objdump (for arm64, which Debian's GNU objdump cannot read), rows of
# "ORDINAL 0xRVA NAME" under "Export Table:".
exports=$(printf '%s\n' "$dump" | awk '/\[Ordinal\/Name Pointer\] Table/ {on=1; next} on && NF==0 {on=0} on {print $NF}
  /^Export Table:/ {llvm=1; next} llvm && NF == 0 {llvm=0} llvm && NF == 3 && $1 ~ /^[0-9]+$/ && $2 ~ /^0x/ {print $3}' | sort)
expected=$(printf '%s\n' sqlite3_extension_init sqlite3_quorvelsqliteext_init)
echo "exported: $(echo $exports)"
if [ "$exports" != "$expected" ]; then
  echo "FAILED: exports differ from: $(echo $expected)" >&2
  fail=1
fi

imports=$(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -u)
echo "imports: $(echo $imports)"
for dll in $imports; do
  case "$(echo "$dll" | tr 'A-Z' 'a-z')" in
    kernel32.dll|msvcrt.dll|ucrtbase.dll|api-ms-win-crt-*.dll|api-ms-win-core-*.dll) ;;
    *) echo "FAILED: imports $dll" >&2; fail=1 ;;
  esac
done

# (GNU: "VMA HINT NAME" rows; llvm-objdump: "HINT NAME".)
imported_functions=$(printf '%s\n' "$dump" | awk '/DLL Name:/ {on=1; next} on && NF == 0 && seen {on=0; seen=0}
  on && NF == 3 && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ {print $3; seen=1}
  on && NF == 2 && $1 ~ /^[0-9]+$/ {print $2; seen=1}')
echo "imported functions: $(echo $imported_functions)"
if printf '%s\n' "$imported_functions" | grep -qiE '^(_w|)getenv(_s)?$|^GetEnvironmentVariable[AW]$'; then
  echo "FAILED: the DLL reads the environment" >&2
  fail=1
fi

# Nothing runs at load or unload but an entry point that returns TRUE: no
# C runtime start-up, which would bring constructors, TLS callbacks, locks
# and imports such as calloc, abort or VirtualProtect. So the DLL imports
# only the C library's string functions that the module calls, and its
# entry point is the module's own.
others=$(printf '%s\n' "$imported_functions" | grep -vE '^(mem|str)[a-z]+$' || true)
if [ -n "$others" ]; then
  echo "FAILED: imports more than the C library's string functions: $(echo $others)" >&2
  fail=1
fi
image_base=$(printf '%s\n' "$dump" | awk '$1 == "ImageBase" {print $2}')
entry_rva=$(printf '%s\n' "$dump" | awk '$1 == "AddressOfEntryPoint" {print $2}')
entry=$("$objdump" -d --start-address=$((0x$image_base + 0x$entry_rva)) --stop-address=$((0x$image_base + 0x$entry_rva + 1)) "$module" |
  sed -n 's/^[0-9a-f]* <\(.*\)>:$/\1/p' | head -1)
echo "entry point: ${entry:-none}"
case "$entry" in
  quorvel_dll_entry|_quorvel_dll_entry@12) ;;
  *) echo "FAILED: the entry point is not the module's own (C runtime start-up?)" >&2; fail=1 ;;
esac
# (The data directory's entry for thread-local storage, empty: address 0.)
if printf '%s\n' "$dump" | grep -E 'Thread Storage Directory' | grep -qvE '^Entry [0-9a-f]+ 0+ '; then
  echo "FAILED: the DLL has thread-local storage callbacks" >&2
  fail=1
fi

symbols=$("$objdump" -t "$module" | awk '{print $NF}')
if [ "$(printf '%s\n' "$symbols" | grep -c 'dirtraverse_collation')" -eq 0 ]; then
  echo "FAILED: no symbol table to check (a stripped DLL?)" >&2
  fail=1
fi
if printf '%s\n' "$symbols" | grep -qE '^_*cpu_(indicator_init|model|features2)$'; then
  echo "FAILED: libgcc's CPU probe is in the DLL" >&2
  fail=1
fi

# arm64: no helper from a compiler runtime (the build links none): no
# outline atomics (libgcc's __aarch64_cas4_acq and the like), no stack probe.
helpers=$(printf '%s\n' "$symbols" | grep -E '^_*(aarch64_(cas|swp|ld(add|clr|eor|set))[0-9]+_[a-z_]+|chkstk(_ms)?)$' || true)
if [ -n "$helpers" ]; then
  echo "FAILED: compiler runtime helpers in the DLL: $(echo $helpers)" >&2
  fail=1
fi

if printf '%s\n' "$dump" | grep -qE 'Magic[[:space:]]+010b'; then  # PE32: 32-bit x86
  # No libgcc helper for 64-bit arithmetic: the compare works in 4-byte
  # words here.
  helpers=$(printf '%s\n' "$symbols" | grep -E '^_*((ctz|clz|ffs|popcount|parity)di2|u?(div|mod)di3|u?divmoddi4)$' || true)
  if [ -n "$helpers" ]; then
    echo "FAILED: libgcc's 64-bit helpers in the 32-bit DLL: $(echo $helpers)" >&2
    fail=1
  fi
  # No exception handlers, and the header says so.
  if ! printf '%s\n' "$dump" | grep -qE '^[[:space:]]+NO_SEH$'; then
    echo "FAILED: the 32-bit DLL is not marked NO_SEH" >&2
    fail=1
  fi
  sse=$("$objdump" -d --no-show-raw-insn "$module" | awk '/^[0-9a-f]+ <.*>:$/ {fn = $2} /%xmm/ {print fn}' | sort -u)
  sse_elsewhere=$(printf '%s\n' "$sse" | grep -viE 'sse2' || true)
  echo "functions with SSE instructions: $(printf '%s\n' "$sse" | grep -c .), outside the SSE2 build: $(echo $sse_elsewhere)"
  if [ -z "$sse" ] || [ -n "$sse_elsewhere" ]; then
    echo "FAILED: SSE instructions belong in the SSE2 build of the compare only" >&2
    fail=1
  fi
  # 32-bit Windows aligns the stack to 4 bytes only (a caller built by
  # another compiler keeps no more).
  check_aligned_stack_moves x86
fi

if printf '%s\n' "$dump" | grep -qE 'Magic[[:space:]]+020b' &&
   ! printf '%s\n' "$dump" | grep -qE 'file format (coff-arm64|pei-aarch64)'; then  # PE32+: x86-64 (not arm64)
  # The Windows x64 ABI aligns the stack to 16 bytes only, and MinGW g++
  # spills 256-bit registers with aligned moves as if it were aligned to
  # 32, which faults on half the calls.
  check_aligned_stack_moves x64
fi

if [ $fail -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
exit $fail
