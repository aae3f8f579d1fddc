#!/usr/bin/python3
"""product.py FIELD | product.py render TEMPLATE [NAME=VALUE...]

The product's package texts, written once in packaging/product.json (name,
summaries, description, license, keywords) and made into every package's
metadata from there: the npm package.json, the wheels' pyproject.toml and
the Debian control files. (The version is a build's: packaging/version.sh.)

  product.py FIELD       the field as text, a list one item a line
  product.py render TEMPLATE [NAME=VALUE...]
                         TEMPLATE with each @json:FIELD@ replaced by the
                         field as a JSON value (a string or an array of
                         strings, which TOML reads the same), each
                         @json:A+B@ by the lists A and B joined, and each
                         @NAME@ by VALUE; fails on any @...@ left
"""
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def product():
    with open(os.path.join(HERE, "product.json"), encoding="utf-8") as f:
        return json.load(f)


def field(fields, name):
    if name not in fields:
        sys.exit("packaging/product.json has no field %r" % name)
    return fields[name]


def json_value(fields, names):
    parts = [field(fields, name) for name in names.split("+")]
    if len(parts) == 1:
        return json.dumps(parts[0], ensure_ascii=False)
    if not all(isinstance(p, list) for p in parts):
        sys.exit("only lists join: %s" % names)
    return json.dumps([w for p in parts for w in p], ensure_ascii=False)


def render(template, assignments):
    fields = product()
    values = dict(a.split("=", 1) for a in assignments)
    with open(template, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"@json:([A-Za-z_+]+)@", lambda m: json_value(fields, m.group(1)), text)
    text = re.sub(r"@([A-Z_]+)@", lambda m: values.get(m.group(1), m.group(0)), text)
    left = re.findall(r"@[A-Za-z_:+]+@", text)
    if left:
        sys.exit("%s: nothing to put in place of %s" % (template, ", ".join(sorted(set(left)))))
    sys.stdout.write(text)


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "render":
        render(sys.argv[2], sys.argv[3:])
    elif len(sys.argv) == 2:
        value = field(product(), sys.argv[1])
        print("\n".join(value) if isinstance(value, list) else value)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
