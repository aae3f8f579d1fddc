#!/usr/bin/env bash
# dll_stack_checks_test.sh: the DLLs' stack-alignment check
# (tests/aligned_stack_moves.awk, which tests/check_dll_exports.sh runs on
# each DLL's disassembly) on listings it must reject and listings it must
# accept, in LLVM's and GNU objdump's forms: an aligned move of a vector
# register to or from the stack is rejected, through the stack pointer or
# the frame pointer, unless its function aligns the stack to the register's
# alignment first.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/scripts/check.sh"

# expect VERDICT ARCH WHAT LISTING: the check's verdict on LISTING
# (rejected: it names the function) is VERDICT.
expect() {
  local verdict=$1 what="$2, $3" found
  found=$(printf '%s\n' "$4" | awk -v arch="$2" -f "$root/tests/aligned_stack_moves.awk")
  if { [ "$verdict" = rejected ] && grep -q '^<f>:' <<<"$found"; } || { [ "$verdict" = accepted ] && [ -z "$found" ]; }; then
    echo "ok    $verdict: $what"; passed=$((passed + 1))
  else
    echo "FAIL  not $verdict: $what"; echo "  the check printed: ${found:-nothing}"; failed=$((failed + 1))
  fi
}
x64() { expect "$1" x64 "$2" "$3"; }
x86() { expect "$1" x86 "$2" "$3"; }

head='0000000180001000 <f>:
180001000:     	pushq	%rbp'
x64 rejected "an aligned ymm store through the stack pointer" "$head
180001001:     	vmovdqa	%ymm0, 0x20(%rsp)"
x64 rejected "an aligned ymm load through the frame pointer" "$head
180001001:     	vmovdqa	-0x40(%rbp), %ymm1"
x64 rejected "vmovaps of a ymm register" "$head
180001001:     	vmovaps	%ymm2, (%rsp)"
x64 rejected "a zmm register" "$head
180001001:     	vmovdqa64	%zmm0, 0x40(%rsp)"
x64 rejected "a function that aligns its stack to 16 bytes only" "$head
180001001:     	andq	\$-0x10, %rsp
180001005:     	vmovdqa	%ymm0, 0x20(%rsp)"
x64 rejected "GNU's form, aligned to 16 bytes only" "0000000180001000 <f>:
   a:	and    \$0xfffffffffffffff0,%rsp
  16:	vmovdqa %ymm0,0x20(%rsp)"
x64 rejected "the realignment in another function" "0000000180000f00 <g>:
180000f00:     	andq	\$-0x20, %rsp
$head
180001001:     	vmovdqa	%ymm0, 0x20(%rsp)"
x64 accepted "the same store after a 32-byte realignment" "$head
180001001:     	andq	\$-0x20, %rsp
180001005:     	vmovdqa	%ymm0, 0x20(%rsp)"
x64 accepted "GNU's form of a 32-byte realignment" "0000000180001000 <f>:
   a:	and    \$0xffffffffffffffe0,%rsp
  16:	vmovdqa %ymm0,0x20(%rsp)"
x64 accepted "an unaligned store, and an aligned one of an xmm register" "$head
180001001:     	vmovdqu	%ymm0, 0x20(%rsp)
180001007:     	vmovdqa	%xmm0, 0x20(%rsp)"
x64 accepted "an aligned move that is not on the stack" "$head
180001001:     	vmovdqa	%ymm0, (%rcx)"

x86 rejected "an aligned xmm store through the stack pointer" "$head
180001001:     	movaps	%xmm0, 0x10(%esp)"
x86 rejected "movdqa through the frame pointer" "$head
180001001:     	movdqa	-0x28(%ebp), %xmm3"
x86 rejected "a non-temporal store" "$head
180001001:     	movntdq	%xmm1, (%esp)"
x86 accepted "after a 16-byte realignment" "$head
180001001:     	andl	\$-0x10, %esp
180001004:     	movaps	%xmm0, 0x10(%esp)"
x86 accepted "unaligned moves" "$head
180001001:     	movups	%xmm0, 0x10(%esp)
180001005:     	movdqu	(%esp), %xmm1"

finish
