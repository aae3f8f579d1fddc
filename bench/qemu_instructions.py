#!/usr/bin/env python3
"""Guest instructions that a program executes inside chosen functions, under
qemu-user: the figure callgrind gives on x86, for an emulated arm64 build.

    qemu_instructions.py [--qemu qemu-aarch64] [--nm aarch64-linux-gnu-nm]
                         --functions REGEX PROGRAM [ARG...]

PROGRAM must be linked statically and without PIE, so that the addresses
nm reads are the ones it runs at. qemu logs every translated block's guest
instructions (-d in_asm) and, with block chaining off (nochain), every
execution of a block (-d exec); the count is the sum, over the executions of
blocks that start inside a function whose (demangled) name matches REGEX, of
that block's instruction count. A block ends at a branch, so one that starts
inside a function ends there: calls out of it (memchr, say) are not counted
unless their function matches too. Prints "instructions N" on stderr after
the program's own output.
"""
import argparse
import bisect
import re
import subprocess
import sys


def function_ranges(nm, program, pattern):
    out = subprocess.run([nm, "-C", "-S", "--defined-only", program], check=True,
                         capture_output=True, text=True).stdout
    ranges = []
    for line in out.splitlines():
        parts = line.split(None, 3)
        if len(parts) == 4 and parts[2] in "tTwW" and re.search(pattern, parts[3]):
            start, size = int(parts[0], 16), int(parts[1], 16)
            if size:
                ranges.append((start, start + size))
    if not ranges:
        sys.exit(f"no function of {program} matches {pattern!r}")
    return sorted(ranges)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qemu", default="qemu-aarch64")
    parser.add_argument("--nm", default="aarch64-linux-gnu-nm")
    parser.add_argument("--functions", required=True)
    parser.add_argument("program")
    parser.add_argument("args", nargs=argparse.REMAINDER)
    opts = parser.parse_args()
    ranges = function_ranges(opts.nm, opts.program, opts.functions)
    starts = [r[0] for r in ranges]

    def inside(pc):
        i = bisect.bisect_right(starts, pc) - 1
        return i >= 0 and pc < ranges[i][1]

    qemu = subprocess.Popen([opts.qemu, "-d", "in_asm,exec,nochain", opts.program, *opts.args],
                            stderr=subprocess.PIPE, text=True, errors="replace")
    block_size = {}  # block start -> its guest instructions
    counted = {}     # block start -> whether it lies in a chosen function
    total = 0
    current = None
    instruction = re.compile(r"^0x([0-9a-f]+):\s")
    trace = re.compile(r"^Trace \d+: 0x[0-9a-f]+ \[[0-9a-f]+/([0-9a-f]+)/")
    for line in qemu.stderr:
        if line.startswith("Trace"):
            m = trace.match(line)
            if m:
                pc = int(m.group(1), 16)
                keep = counted.get(pc)
                if keep is None:
                    keep = counted[pc] = inside(pc)
                if keep:
                    total += block_size.get(pc, 0)
            current = None
            continue
        if line.startswith("IN:"):
            current = None
            continue
        m = instruction.match(line)
        if m:
            pc = int(m.group(1), 16)
            if current is None:
                current = pc
                block_size[pc] = 0
            block_size[current] += 1
        elif not line.strip():
            current = None
    rc = qemu.wait()
    print(f"instructions {total}", file=sys.stderr)
    sys.exit(rc)


if __name__ == "__main__":
    main()
