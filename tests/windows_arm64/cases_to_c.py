#!/usr/bin/python3
"""cases_to_c.py server_path_cases.hpp OUT.h

The functions' table of cases (tests/support/server_path_cases.hpp, the one
table that the C++ suite's unit and SQL tests share) as a C array, for the C
suite of Windows arm64 (host_checks.c): each row's text and its length (a
text may hold a NUL byte), and each function's result or its absence.
"""
import re
import sys

LITERAL = r'"(?:[^"\\]|\\.)*"(?:\s*"(?:[^"\\]|\\.)*")*'
TEXT = re.compile(r'std::string_view\((%s),\s*(\d+)\)|(%s)' % (LITERAL, LITERAL))
NUMBER = {"INT64_MAX": "INT64_MAX", "-INT64_MAX": "-INT64_MAX", "kMin64": "INT64_MIN"}


def text(cell):
    m = TEXT.fullmatch(cell.strip())
    if not m:
        raise SystemExit("cannot read the text %r" % cell)
    if m.group(1):
        return m.group(1), m.group(2)
    return m.group(3), "sizeof(%s) - 1" % m.group(3)


def main():
    source = open(sys.argv[1], encoding="utf-8").read()
    body = source[source.index("kServerPathCases[] = {"):]
    body = body[body.index("{") + 1:body.index("\n};")]
    rows = []
    for line in body.splitlines():
        line = re.sub(r"//.*$", "", line).strip()
        if not line:
            continue
        m = re.fullmatch(r"\{(.*),\s*(std::nullopt|-?[\w]+),\s*(std::nullopt|%s)\},?" % LITERAL, line)
        if not m:
            raise SystemExit("cannot read the row %r" % line)
        t, n = text(m.group(1))
        ns = m.group(2)
        has_ns = ns != "std::nullopt"
        ns_value = NUMBER.get(ns, ns + "LL" if has_ns else "0")
        rel = m.group(3)
        has_rel = rel != "std::nullopt"
        rows.append("    {%s, %s, %d, %s, %d, %s, %s}," % (
            t, n, has_ns, ns_value, has_rel, rel if has_rel else '""',
            ("sizeof(%s) - 1" % rel) if has_rel else "0"))
    if not rows:
        raise SystemExit("no rows")
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        out.write("/* Written by cases_to_c.py from tests/support/server_path_cases.hpp. */\n"
                  "#include <stddef.h>\n#include <stdint.h>\n"
                  "struct server_path_case { const char* text; size_t size; int has_ns; int64_t ns;\n"
                  "                          int has_rel; const char* rel; size_t rel_size; };\n"
                  "static const struct server_path_case server_path_cases[] = {\n%s\n};\n" % "\n".join(rows))


if __name__ == "__main__":
    main()
