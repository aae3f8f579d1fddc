# aligned_stack_moves.awk: the functions of a Windows DLL's disassembly
# (objdump -d --no-show-raw-insn, GNU's or LLVM's, AT&T syntax) that move a
# vector register with an aligned move to or from the stack, through the
# stack pointer or its frame pointer, without aligning the stack to that
# register's alignment themselves: such a move faults where the caller
# keeps less. Prints "FUNCTION: MOVE..." for each.
#
#   awk -v arch=x86 -f aligned_stack_moves.awk   32-bit Windows keeps 4
#       bytes: any aligned move of an xmm register (16 bytes) through esp
#   awk -v arch=x64 -f aligned_stack_moves.awk   the Windows x64 ABI keeps
#       16: any aligned move of a ymm or zmm register (32 bytes) through rsp
#
# A function aligns its stack with an and of SP with an immediate whose
# lowest set bit is at least BYTES: GNU objdump writes it
# $0xffffffffffffffe0, LLVM's $-0x20.

# The lowest set bit of the hexadecimal digits in s (after "0x" or "-0x").
function lowest_bit(s,    digits, i, d, place) {
  sub(/^-?0x/, "", s)
  digits = "0123456789abcdef"
  place = 1
  for (i = length(s); i >= 1; i--) {
    d = index(digits, tolower(substr(s, i, 1))) - 1
    if (d > 0) {
      while (d % 2 == 0) { d /= 2; place *= 2 }
      return place
    }
    place *= 16
  }
  return 0
}

BEGIN {
  if (arch == "x86") { sp = "esp"; regs = "%xmm"; bytes = 16 }
  else if (arch == "x64") { sp = "rsp"; regs = "%[yz]mm"; bytes = 32 }
  else { print "aligned_stack_moves.awk: arch is x86 or x64" > "/dev/stderr"; exit 2 }
  fp = substr(sp, 1, 1) "bp"
}

/^[0-9a-f]+ <.*>:$/ { fn = $2; next }

$0 ~ ("and[lq]?[[:space:]]+\\$-?0x[0-9a-f]+,[[:space:]]*%" sp "$") {
  immediate = $0
  sub(/^.*\$/, "", immediate)
  sub(/,.*$/, "", immediate)
  if (lowest_bit(immediate) >= bytes) realigned[fn] = 1
}

/(v?movdqa(32|64)?|v?movap[sd]|v?movnt(dq|ps|pd))[[:space:]]/ && $0 ~ regs &&
  ($0 ~ ("\\(%" sp "[,)]") || $0 ~ ("\\(%" fp "[,)]")) { hit[fn] = hit[fn] " " $0 }

END { for (f in hit) if (!realigned[f]) print f ":" hit[f] }
