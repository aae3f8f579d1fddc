#!/usr/bin/env bash
# check_dll_exports.sh OBJDUMP MODULE.dll
#
# The Windows DLL must export exactly its two entry points, undecorated (a
# __stdcall export would read name@12 and SQLite's loader would not find
# it), and import only Windows system DLLs: no libgcc, libstdc++,
# libwinpthread or SQLite DLL. It reads nothing from the environment, has
# no libgcc CPU probe (its start-up routine __cpu_indicator_init: the module
# asks the CPU itself), and in the 32-bit DLL only the SSE2 build of the
# compare, chosen at run time, uses SSE instructions.
set -u
objdump=$1 module=$2
fail=0
dump=$("$objdump" -p "$module")

exports=$(printf '%s\n' "$dump" | awk '/\[Ordinal\/Name Pointer\] Table/ {on=1; next} on && NF==0 {on=0} on {print $NF}' | sort)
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

imported_functions=$(printf '%s\n' "$dump" | awk '/DLL Name:/ {on=1; next} on && NF >= 3 && $1 ~ /^[0-9a-f]+$/ {print $NF}')
if printf '%s\n' "$imported_functions" | grep -qiE '^(_w|)getenv(_s)?$|^GetEnvironmentVariable[AW]$'; then
  echo "FAILED: the DLL reads the environment" >&2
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

if printf '%s\n' "$dump" | grep -qE 'Magic[[:space:]]+010b'; then  # PE32: 32-bit x86
  sse=$("$objdump" -d --no-show-raw-insn "$module" | awk '/^[0-9a-f]+ <.*>:$/ {fn = $2} /%xmm/ {print fn}' | sort -u)
  sse_elsewhere=$(printf '%s\n' "$sse" | grep -viE 'sse2' || true)
  echo "functions with SSE instructions: $(printf '%s\n' "$sse" | grep -c .), outside the SSE2 build: $(echo $sse_elsewhere)"
  if [ -z "$sse" ] || [ -n "$sse_elsewhere" ]; then
    echo "FAILED: SSE instructions belong in the SSE2 build of the compare only" >&2
    fail=1
  fi
fi

if [ $fail -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
exit $fail
