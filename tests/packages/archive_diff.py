#!/usr/bin/python3
"""archive_diff.py A B: what differs between two builds of one package.

Compares the members of two archives of the same kind (.zip and .whl, .tgz,
.deb with its control and data archives) and prints each member that is in
one only, or whose content, time, mode or owner differ; for any other file,
the first differing byte. Exits 1 when anything differs.
"""
import io
import os
import subprocess
import sys
import tarfile
import zipfile


def zip_members(data):
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        return {i.filename: (z.read(i), {"time": i.date_time, "mode": oct(i.external_attr >> 16),
                                          "extra": i.extra, "system": i.create_system})
                for i in z.infolist()}


def tar_members(data):
    with tarfile.open(fileobj=io.BytesIO(data)) as t:
        return {m.name: (t.extractfile(m).read() if m.isfile() else m.linkname,
                         {"time": m.mtime, "mode": oct(m.mode), "owner": (m.uid, m.gid, m.uname, m.gname)})
                for m in t.getmembers()}


def deb_members(path):
    out = {}
    for part in ("--ctrl-tarfile", "--fsys-tarfile"):
        data = subprocess.run(["dpkg-deb", part, path], check=True, capture_output=True).stdout
        out.update({part[2:6] + ":" + k: v for k, v in tar_members(data).items()})
    return out


def members(path):
    if path.endswith((".zip", ".whl")):
        return zip_members(open(path, "rb").read())
    if path.endswith((".tgz", ".tar.gz")):
        return tar_members(open(path, "rb").read())
    if path.endswith(".deb"):
        return deb_members(path)
    return None


def main():
    a, b = sys.argv[1], sys.argv[2]
    ma, mb = members(a), members(b)
    if ma is None:
        da, db = open(a, "rb").read(), open(b, "rb").read()
        at = next((i for i, (x, y) in enumerate(zip(da, db)) if x != y), min(len(da), len(db)))
        print("first differing byte: %d" % at if da != db else "identical")
        sys.exit(da != db)
    differs = []
    for name in sorted(set(ma) | set(mb)):
        if name not in ma or name not in mb:
            differs.append("%s: only in %s" % (name, a if name in ma else b))
            continue
        (ca, fa), (cb, fb) = ma[name], mb[name]
        what = (["content"] if ca != cb else []) + [
            "%s %r / %r" % (k, fa[k], fb[k]) for k in fa if fa[k] != fb[k]]
        if what:
            differs.append("%s: %s" % (name, ", ".join(what)))
    if not differs:
        print("the members are the same; the archive's own bytes differ (order, headers, compression)")
    for line in differs[:20]:
        print("  " + line)
    sys.exit(1)


if __name__ == "__main__":
    main()
