#!/usr/bin/python3
"""Checks the reference material of docs/*.md against the built module.

Usage: reference_checks.py SQLITE3 MODULE PAGE...

A page marks what it shows with a comment line before it:

    <!-- functions: table -->
        a table: argument | server_path_ns result | server_path_rel result.
        Each cell is SQL, in backticks: the argument cell one or more
        arguments (text around them is ignored), a result cell a literal,
        or NULL written bare. Every argument must give exactly that value
        and type from each function.
    <!-- order: tree -->
        an indented block drawing a tree ("├── name", "│   └── name", a
        trailing "/" marking a directory); its paths, the root left out.
    <!-- order: DIRTRAVERSE -->, <!-- order: BINARY -->
        an indented block: the tree's paths, separated by blanks, in that
        collation's order. They must be the tree's paths, each sorting
        strictly before the next.
    <!-- order: pairs -->
        a table: value | before or "equal to" | value | why. Each value is
        SQL in backticks; the pair must compare that way in both directions
        under DIRTRAVERSE.

The checks become one SQL file of "label|1" rows, run by
tests/run_shell_sql.sh in the real sqlite3 shell with the module loaded, as
the files of tests/sql are; each label names the page's line and, for the
functions, the value the module gave. A page with no marked material, or
with a marked block that cannot be read, fails.
"""
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MARK = re.compile(r"^<!-- (functions|order): ([\w-]+) -->$")


class PageError(Exception):
    pass


def quote(text):
    return "'" + text.replace("'", "''") + "'"


def label(page, line, text):
    # The shell prints "label|value": a '|' in the label would break the row.
    return quote("%s:%d: %s" % (page, line, text.replace("|", "¦")))


def table_rows(lines, start):
    """The body rows of the Markdown table that begins at or after lines[start]:
    (line number, cells), with escaped '|' kept inside a cell."""
    i = start
    while i < len(lines) and not lines[i].startswith("|"):
        if lines[i].strip():
            raise PageError("line %d: a table must follow the mark" % (i + 1))
        i += 1
    rows = []
    header_seen = False
    while i < len(lines) and lines[i].startswith("|"):
        cells = [c.strip() for c in re.split(r"(?<!\\)\|", lines[i].strip())[1:-1]]
        if not header_seen or re.fullmatch(r"[-:| ]+", lines[i]):
            header_seen = True
        else:
            rows.append((i + 1, cells))
        i += 1
    if not rows:
        raise PageError("line %d: a table without rows" % (start + 1))
    return rows


def indented_block(lines, start):
    """The lines of the indented code block after lines[start], unindented, with
    the number of its first line."""
    i = start
    while i < len(lines) and not lines[i].strip():
        i += 1
    first = i
    block = []
    while i < len(lines) and (lines[i].startswith("    ") or not lines[i].strip()):
        block.append(lines[i][4:])
        i += 1
    while block and not block[-1].strip():
        block.pop()
    if not block:
        raise PageError("line %d: an indented block must follow the mark" % (start + 1))
    return first + 1, block


def literal(cell, where):
    """A result cell as SQL: NULL, or the one literal in backticks."""
    if cell == "NULL":
        return "NULL"
    spans = re.findall(r"`([^`]*)`", cell)
    if len(spans) != 1:
        raise PageError("%s: a result is NULL or one literal in backticks, not %r" % (where, cell))
    return spans[0]


def function_checks(page, rows):
    for line, cells in rows:
        if len(cells) != 3:
            raise PageError("%s:%d: three cells expected" % (page, line))
        arguments = re.findall(r"`([^`]*)`", cells[0])
        if not arguments:
            raise PageError("%s:%d: no argument in backticks" % (page, line))
        for function, cell in (("server_path_ns", cells[1]), ("server_path_rel", cells[2])):
            expected = literal(cell, "%s:%d" % (page, line))
            for argument in arguments:
                call = "%s(%s)" % (function, argument)
                yield "SELECT %s || replace(quote(%s), '|', '¦'), %s IS %s AND typeof(%s) = typeof(%s);" % (
                    label(page, line, "%s gave " % call), call, call, expected, call, expected)


def order_pair_checks(page, rows):
    for line, cells in rows:
        if len(cells) != 4:
            raise PageError("%s:%d: four cells expected" % (page, line))
        a, relation, b = cells[0], cells[1], cells[2]
        values = []
        for cell in (a, b):
            spans = re.findall(r"`((?:[^`\\]|\\.)*)`", cell)
            if len(spans) != 1:
                raise PageError("%s:%d: one SQL value in backticks expected, not %r" % (page, line, cell))
            values.append(spans[0].replace("\\|", "|"))
        x, y = ("(%s)" % v for v in values)
        if relation == "before":
            test = "%s < %s COLLATE DIRTRAVERSE AND %s > %s COLLATE DIRTRAVERSE" % (x, y, y, x)
        elif relation == "equal to":
            test = "%s = %s COLLATE DIRTRAVERSE AND %s = %s COLLATE DIRTRAVERSE" % (x, y, y, x)
        else:
            raise PageError("%s:%d: the order is \"before\" or \"equal to\", not %r" % (page, line, relation))
        yield "SELECT %s, %s;" % (label(page, line, "%s %s %s, both ways" % (values[0], relation, values[1])), test)


def tree_paths(page, line, block):
    paths, stack = [], []
    for offset, text in enumerate(block):
        if offset == 0:
            if text.strip() != "/":
                raise PageError("%s:%d: a tree starts at its root, /" % (page, line))
            continue
        m = re.match(r"^((?:│   |    )*)(?:├── |└── )(\S+)$", text)
        if not m:
            raise PageError("%s:%d: not a line of a tree: %r" % (page, line + offset, text))
        depth = len(m.group(1)) // 4
        if depth > len(stack):
            raise PageError("%s:%d: a name below no directory" % (page, line + offset))
        del stack[depth:]
        stack.append(m.group(2).rstrip("/"))
        paths.append("/" + "/".join(stack))
    return paths


def listing_checks(page, line, collation, listed, tree):
    yield "SELECT %s, %s IS %s;" % (
        label(page, line, "the %s listing holds the tree's paths, each once" % collation),
        quote(" ".join(sorted(listed))), quote(" ".join(sorted(tree))))
    for x, y in zip(listed, listed[1:]):
        yield "SELECT %s, %s < %s COLLATE %s;" % (
            label(page, line, "%s before %s in %s" % (x, y, collation)), quote(x), quote(y), collation)


def checks(page, text):
    lines = text.split("\n")
    tree, listings, out = None, [], []
    for i, line in enumerate(lines):
        m = MARK.match(line)
        if not m:
            continue
        kind = m.group(1) + ": " + m.group(2)
        if kind == "functions: table":
            out += function_checks(page, table_rows(lines, i + 1))
        elif kind == "order: pairs":
            out += order_pair_checks(page, table_rows(lines, i + 1))
        elif kind == "order: tree":
            first, block = indented_block(lines, i + 1)
            tree = tree_paths(page, first, block)
        elif kind in ("order: DIRTRAVERSE", "order: BINARY"):
            first, block = indented_block(lines, i + 1)
            listings.append((first, m.group(2), " ".join(block).split()))
        else:
            raise PageError("%s:%d: unknown mark %r" % (page, i + 1, line))
    for first, collation, listed in listings:
        if tree is None:
            raise PageError("%s:%d: a listing needs a tree marked before it" % (page, first))
        out += listing_checks(page, first, collation, listed, tree)
    if not out:
        raise PageError("%s: no marked reference material" % page)
    return out


def main():
    if len(sys.argv) < 4:
        raise SystemExit(__doc__)
    shell, module, pages = sys.argv[1], sys.argv[2], sys.argv[3:]
    status = 0
    for path in pages:
        page = os.path.relpath(os.path.abspath(path), ROOT)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        try:
            sql = checks(page, text)
        except PageError as e:
            print("FAIL  %s" % e)
            print("0 passed, 1 failed")
            status = 1
            continue
        with tempfile.NamedTemporaryFile("w", suffix=".sql", encoding="utf-8") as f:
            f.write("\n".join(sql) + "\n")
            f.flush()
            run = subprocess.run([os.path.join(ROOT, "tests", "run_shell_sql.sh"), shell, module, f.name])
        status = status or run.returncode
    sys.exit(status)


if __name__ == "__main__":
    main()
