#!/usr/bin/env bash
# check_module_exports.sh MODULE.so [NM READELF]
#
# The loadable module must export exactly its two entry points and need
# nothing but the C library: no libstdc++, no libgcc_s, no libsqlite3.
# NM and READELF default to the host's; a cross build passes its own.
set -u
module=$1
nm=${2:-nm}
readelf=${3:-readelf}
fail=0

exports=$("$nm" -D --defined-only "$module" | awk '{print $NF}' | sort)
expected=$(printf '%s\n' sqlite3_extension_init sqlite3_quorvelsqliteext_init)
echo "exported: $(echo $exports)"
if [ "$exports" != "$expected" ]; then
  echo "FAILED: exports differ from: $(echo $expected)" >&2
  fail=1
fi
for name in sqlite3_extension_init sqlite3_quorvelsqliteext_init; do
  if ! "$nm" -D --defined-only "$module" | grep -qE " T $name\$"; then
    echo "FAILED: $name is not an exported function" >&2
    fail=1
  fi
done

needed=$("$readelf" -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort)
echo "needed: $(echo $needed)"
for lib in $needed; do
  case "$lib" in
    libc.so.*) ;;
    *) echo "FAILED: depends on $lib" >&2; fail=1 ;;
  esac
done

# No direct SQLite calls (everything goes through the API table), and no
# code of the module's own runs at load time: the initialiser array holds
# only the toolchain's single frame_dummy entry, so a static initialiser
# would make it longer.
if "$nm" -D --undefined-only "$module" | grep -q 'sqlite3_'; then
  echo "FAILED: calls SQLite directly instead of through the API table" >&2
  fail=1
fi
init_bytes=$("$readelf" -d "$module" | sed -n 's/.*(INIT_ARRAYSZ) *\([0-9]*\).*/\1/p')
pointer_bytes=8
"$readelf" -h "$module" | grep -q 'ELF32' && pointer_bytes=4
echo "initialiser array: ${init_bytes:-0} bytes"
if [ "${init_bytes:-0}" -gt "$pointer_bytes" ]; then
  echo "FAILED: the module has static initialisers" >&2
  fail=1
fi

if [ $fail -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
exit $fail
