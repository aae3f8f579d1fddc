#!/usr/bin/python3
"""zip_tree.py DIR ZIP: DIR's contents as ZIP, the same bytes every time.

Entries are named relative to DIR and written in sorted order, each
directory before what it holds; every entry carries the time in
SOURCE_DATE_EPOCH (UTC) and a fixed mode (0755 for directories and
executables, 0644 for the rest), and no owner or other extra field. A
Windows .zip is built with it (packaging/windows/build-zip.sh), since
CPack's records the build's own times and owners.
"""
import os
import sys
import time
import zipfile


def main():
    top, out = sys.argv[1], sys.argv[2]
    # DOS times start in 1980; a zip keeps local time without a zone: UTC.
    epoch = max(int(os.environ["SOURCE_DATE_EPOCH"]), 315532800)
    date_time = time.gmtime(epoch)[:6]
    entries = []
    for dirpath, dirnames, filenames in os.walk(top):
        dirnames.sort()
        rel = os.path.relpath(dirpath, top)
        if rel != ".":
            entries.append((rel.replace(os.sep, "/") + "/", None))
        for name in sorted(filenames):
            path = os.path.join(dirpath, name)
            entries.append((os.path.relpath(path, top).replace(os.sep, "/"), path))
    with zipfile.ZipFile(out + ".tmp", "w") as archive:
        for name, path in entries:
            info = zipfile.ZipInfo(name, date_time)
            info.create_system = 3  # Unix, so that the modes below are read
            if path is None:
                info.external_attr = (0o40755 << 16) | 0x10
                archive.writestr(info, b"")
                continue
            mode = 0o755 if os.access(path, os.X_OK) else 0o644
            info.external_attr = (0o100000 | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                archive.writestr(info, f.read(), compresslevel=9)
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main()
