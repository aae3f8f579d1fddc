#!/usr/bin/env bash
# check_dll_exports.sh OBJDUMP MODULE.dll
#
# The Windows DLL must export exactly its two entry points, undecorated (a
# __stdcall export would read name@12 and SQLite's loader would not find
# it), and import only Windows system DLLs: no libgcc, libstdc++,
# libwinpthread or SQLite DLL.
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

if [ $fail -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
exit $fail
