#!/usr/bin/env bash
# check_module_exports.sh [--stripped] MODULE.so [NM READELF OBJDUMP]
#
# The loadable module must export exactly its two entry points and need
# nothing but the C library: no libstdc++, no libgcc_s, no libsqlite3. No
# code runs at load or unload time, and nothing in the environment changes
# what it does. It imports memchr and strchr, and on 32-bit ARM getauxval.
# On 32-bit x86, only the SSE2 build of the compare (chosen at run time)
# uses SSE instructions; on 32-bit ARM, only the NEON build uses NEON. NM, READELF and OBJDUMP default to the
# host's; a cross build passes its own. --stripped: the module is a packaged
# one, stripped of its symbol table; the checks that need it are left to the
# build's module (the suite's module_exports test).
set -u
stripped=0
if [ "${1:-}" = --stripped ]; then stripped=1; shift; fi
module=$1
nm=${2:-nm}
readelf=${3:-readelf}
objdump=${4:-objdump}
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

# No direct SQLite calls (everything goes through the API table).
if "$nm" -D --undefined-only "$module" | grep -q 'sqlite3_'; then
  echo "FAILED: calls SQLite directly instead of through the API table" >&2
  fail=1
fi

# Nothing runs at load or unload: no init or fini routine, no initialiser
# or finaliser array (the toolchain's start files bring them, and a static
# initialiser or destructor would fill them).
runs_at_load=$("$readelf" -d "$module" | sed -n 's/.*(\(INIT\|FINI\|INIT_ARRAY\|FINI_ARRAY\|PREINIT_ARRAY\)).*/\1/p' | sort -u)
echo "run at load or unload: ${runs_at_load:-nothing}"
if [ -n "$runs_at_load" ]; then
  echo "FAILED: the module runs code at load or unload: $(echo $runs_at_load)" >&2
  fail=1
fi

# Nor through an old-style constructor list, nor libgcc's CPU probe (its
# constructor __cpu_indicator_init, which __builtin_cpu_supports or an
# ifunc resolver would bring along): the module asks the CPU itself. The
# module as built keeps its symbol table, which these checks need.
symbols=$("$nm" "$module" 2>/dev/null)
if [ -z "$symbols" ] && [ $stripped -eq 0 ]; then
  echo "FAILED: no symbol table to check (a stripped module?)" >&2
  fail=1
fi
if "$readelf" -S -W "$module" | grep -qE ' \.(ctors|dtors|init_array|fini_array|preinit_array) '; then
  echo "FAILED: the module has a constructor or destructor section" >&2
  fail=1
fi
startup=$(printf '%s\n' "$symbols" | awk '{print $NF}' | grep -E '^(__cpu_indicator_init|__cpu_model|__cpu_features2|_GLOBAL__sub_I_.*)$')
if [ -n "$startup" ]; then
  echo "FAILED: start-up code in the module: $(echo $startup)" >&2
  fail=1
fi

# One compiler built all of it: the module holds one compiler's ident
# (.comment; the linker's aside). A packaged module has no .comment.
if [ $stripped -eq 0 ]; then
  compilers=$("$readelf" -p .comment "$module" 2>/dev/null | sed -n 's/^ *\[ *[0-9a-f]*\] *//p' | grep -v '^Linker:' | sort -u)
  echo "compilers: $(printf '%s\n' "$compilers" | paste -sd ';' | sed 's/;/; /g')"
  if [ "$(printf '%s\n' "$compilers" | grep -c .)" -ne 1 ]; then
    echo "FAILED: the module holds not one compiler's ident but: $(printf '%s\n' "$compilers" | paste -sd '|')" >&2
    fail=1
  fi
fi

# What it imports, by name: memchr and strchr, and on 32-bit ARM getauxval,
# which tells the entry point whether the CPU has NEON (AT_HWCAP). Nothing
# else of the C library, or of anything.
allowed="memchr strchr"
if "$readelf" -h "$module" | grep -qE 'Machine:[[:space:]]+ARM$'; then allowed="$allowed getauxval"; fi
imports=$("$nm" -D --undefined-only "$module" | awk '{print $NF}' | sed 's/@.*//' | sort -u)
echo "imports: $(echo $imports) (allowed: $allowed)"
for name in $imports; do
  case " $allowed " in
    *" $name "*) ;;
    *) echo "FAILED: imports $name, not one of: $allowed" >&2; fail=1 ;;
  esac
done

# Nothing read from the environment.
if "$nm" -D --undefined-only "$module" | grep -qE ' (secure_)?getenv(@|$)'; then
  echo "FAILED: the module reads the environment (getenv)" >&2
  fail=1
fi

# 32-bit CPUs: no libgcc helper for 64-bit arithmetic (bit counts on
# register pairs, 64-bit division): the compare works in register-sized
# words, and its usual path calls nothing but in tail position.
if "$readelf" -h "$module" | grep -q 'ELF32'; then
  helpers=$(printf '%s\n' "$symbols" | awk '{print $NF}' |
    grep -E '^__((ctz|clz|ffs|popcount|parity)di2|u?(div|mod)di3|u?divmoddi4)$' || true)
  if [ -n "$helpers" ]; then
    echo "FAILED: libgcc's 64-bit helpers in a 32-bit module: $(echo $helpers)" >&2
    fail=1
  fi
fi

# 32-bit x86: SSE instructions (xmm registers) only in the functions of the
# SSE2 build, so that the module runs on a CPU without SSE2. The functions
# are told by the symbol table's names.
if "$readelf" -h "$module" | grep -qE 'Machine:.*80386' && [ $stripped -eq 0 ]; then
  sse_elsewhere=$("$objdump" -d --no-show-raw-insn "$module" |
    awk '/^[0-9a-f]+ <.*>:$/ {fn = $2} /%xmm/ {print fn}' | sort -u | grep -viE 'sse2' || true)
  sse_functions=$("$objdump" -d --no-show-raw-insn "$module" |
    awk '/^[0-9a-f]+ <.*>:$/ {fn = $2} /%xmm/ {print fn}' | sort -u | wc -l)
  echo "functions with SSE instructions: $sse_functions, outside the SSE2 build: $(echo $sse_elsewhere)"
  if [ "$sse_functions" -eq 0 ]; then
    echo "FAILED: no SSE2 build of the compare in the module" >&2
    fail=1
  fi
  if [ -n "$sse_elsewhere" ]; then
    echo "FAILED: SSE instructions outside the SSE2 build: $(echo $sse_elsewhere)" >&2
    fail=1
  fi
fi

# 32-bit ARM: NEON instructions (q registers, the integer vector
# operations, the vector loads and stores) only in the functions of the
# NEON build, so that the module runs on a CPU without NEON (Debian's armhf
# baseline, VFPv3-D16); nor the registers d16 to d31 that such a CPU lacks.
# llvm-objdump is told to decode NEON (the module's attributes say
# VFPv3-D16); GNU objdump decodes everything.
if "$readelf" -h "$module" | grep -qE 'Machine:[[:space:]]+ARM$' && [ $stripped -eq 0 ]; then
  decode=()
  if "$objdump" --version 2>/dev/null | grep -q LLVM; then decode=(--mattr=+neon); fi
  neon_functions() {
    "$objdump" -d --no-show-raw-insn "${decode[@]}" "$module" |
      awk '/^[0-9a-f]+ <.*>:$/ {fn = $2}
           /\tv[a-z0-9.]+\t/ && (/\<q([0-9]|1[0-5])\>/ || /\<d(1[6-9]|2[0-9]|3[01])\>/ ||
             /\tv(ld|st)[1-4]\./ || /\tv(ceq|cgt|cge|clt|cle|tst|min|max|shrn|movn|dup|and|orr|orn|eor|bic|bsl|bit|bif|padd|pmin|pmax|ext|zip|uzp|trn|tbl|tbx|rev|cnt|clz|shl|shr|sra|rshr|add|sub|mul|mla|abs|neg|qadd|qsub)(\.[isup]?(8|16|32|64))*\t/) {print fn}
           /<unknown>/ {print fn}' | sort -u
  }
  neon_fns=$(neon_functions)
  neon_elsewhere=$(printf '%s\n' "$neon_fns" | grep -v '^$' | grep -viE 'neon' || true)
  echo "functions with NEON instructions: $(printf '%s\n' "$neon_fns" | grep -c .), outside the NEON build: $(echo $neon_elsewhere)"
  if ! printf '%s\n' "$neon_fns" | grep -qi neon; then
    echo "FAILED: no NEON build of the compare in the module" >&2
    fail=1
  fi
  if [ -n "$neon_elsewhere" ]; then
    echo "FAILED: NEON instructions outside the NEON build: $(echo $neon_elsewhere)" >&2
    fail=1
  fi
fi

if [ $fail -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
exit $fail
