#!/usr/bin/python3
"""lay_crate.py DIR VERSION CRATE

The Rust crate quorvel-sqlite-ext laid out in DIR (emptied first) and
packed into CRATE, the .crate format (a gzipped tar of
quorvel-sqlite-ext-VERSION/...) that cargo publishes and vendors: its
Cargo.toml rendered from packaging/product.json (packaging/product.py and
packaging/rust/Cargo.toml.in), bindings/rust's build.rs and src/, and in
csrc/ the static library's C++ sources with each processor's builds of the
compare (packaging/sources/lay_sources.py) and packaging/sources/arches.tsv,
from which build.rs picks the target's. The archive is the same bytes every
time: files in name order, the time SOURCE_DATE_EPOCH, owner 0, modes 644,
no name or time in the gzip header.
"""
import gzip
import io
import os
import shutil
import subprocess
import sys
import tarfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "packaging", "sources"))
import lay_sources  # noqa: E402


def copy(src, dst):
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    shutil.copyfile(src, dst)
    os.chmod(dst, 0o644)


def lay(out, version):
    if os.path.exists(out):
        shutil.rmtree(out)
    lay_sources.lay(os.path.join(out, "csrc"))
    copy(os.path.join(ROOT, "packaging", "sources", "arches.tsv"), os.path.join(out, "csrc", "arches.tsv"))
    binding = os.path.join(ROOT, "bindings", "rust")
    for name in ("build.rs", "src/lib.rs", "src/register.cpp"):
        copy(os.path.join(binding, name), os.path.join(out, name))
    copy(os.path.join(HERE, "README.md"), os.path.join(out, "README.md"))
    copy(os.path.join(ROOT, "LICENSE"), os.path.join(out, "LICENSE"))
    toml = subprocess.run(["/usr/bin/python3", os.path.join(ROOT, "packaging", "product.py"), "render",
                           os.path.join(HERE, "Cargo.toml.in"), "PROJECT_VERSION=" + version],
                          check=True, stdout=subprocess.PIPE).stdout
    with open(os.path.join(out, "Cargo.toml"), "wb") as f:
        f.write(toml)
    os.chmod(os.path.join(out, "Cargo.toml"), 0o644)


def pack(out, crate, prefix):
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    files = []
    for top, dirs, names in os.walk(out):
        files += [os.path.relpath(os.path.join(top, n), out).replace(os.sep, "/") for n in names]
    data = io.BytesIO()
    with tarfile.open(fileobj=data, mode="w", format=tarfile.GNU_FORMAT) as tar:
        for name in sorted(files):
            with open(os.path.join(out, name), "rb") as f:
                body = f.read()
            info = tarfile.TarInfo(prefix + name)
            info.size, info.mtime, info.mode = len(body), epoch, 0o644
            info.uid = info.gid = 0
            info.uname = info.gname = ""
            tar.addfile(info, io.BytesIO(body))
    with open(crate + ".tmp", "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0, compresslevel=9) as z:
            z.write(data.getvalue())
    os.replace(crate + ".tmp", crate)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    out, version, crate = sys.argv[1:]
    lay(out, version)
    pack(out, crate, "quorvel-sqlite-ext-%s/" % version)


if __name__ == "__main__":
    main()
