#!/usr/bin/env python3
"""sample_pairs.py OUT COUNT NAME=CORPUS,PAIRS...

Writes the .inc file of bench/wasm/probe.cpp: for each NAME, COUNT of the
pairs in PAIRS (the comparisons std::sort makes on CORPUS, as
`quorvel_instructions pairs` writes them), evenly spaced, with the values
they name, and the probe's exports for that set.
"""
import struct
import sys


def read_pairs(path):
    with open(path, "rb") as f:
        values, count = struct.unpack("<QQ", f.read(16))
        data = f.read(8 * count)
    return values, [struct.unpack_from("<II", data, 8 * k) for k in range(count)]


def c_bytes(data):
    return ",".join(str(b) for b in data)


def main():
    out, count, sets = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    lines = []
    names = []
    for argument in sets:
        name, files = argument.split("=", 1)
        corpus, pairs_file = files.split(",")
        with open(corpus, "rb") as f:
            values = f.read().split(b"\n")
        if values and values[-1] == b"":
            values.pop()
        total, pairs = read_pairs(pairs_file)
        if total != len(values):
            sys.exit(f"{pairs_file}: not the pairs of the {len(values)} values of {corpus}")
        step = max(1, len(pairs) // count)
        sample = pairs[::step][:count]
        used = sorted({i for pair in sample for i in pair})
        index = {v: k for k, v in enumerate(used)}
        offsets = [0]
        blob = bytearray()
        for v in used:
            blob += values[v]
            offsets.append(len(blob))
        lines.append(f"const unsigned char k_{name}_bytes[] = {{{c_bytes(blob) or '0'}}};")
        lines.append(f"const unsigned k_{name}_offsets[] = {{{','.join(map(str, offsets))}}};")
        lines.append(f"const unsigned k_{name}_pairs[][2] = {{"
                     + ",".join(f"{{{index[a]},{index[b]}}}" for a, b in sample) + "};")
        names.append((name, len(sample)))
    lines.append("const Set kSets[] = {"
                 + ",".join(f"{{k_{n}_bytes, k_{n}_offsets, k_{n}_pairs, {c}}}" for n, c in names) + "};")
    lines.append("}  // namespace")
    for k, (n, _) in enumerate(names):
        lines.append(f"QUORVEL_PROBE_EXPORTS({n}, {k})")
    with open(out, "w") as f:
        f.write("// Written by bench/wasm/sample_pairs.py.\nnamespace {\n" + "\n".join(lines) + "\n")


main()
