#!/usr/bin/python3
"""Reads the version resource back from a built DLL and checks it.

Usage: check_dll_version.py DLL SOURCE_DIR

What Windows shows in the file's properties must match the project as the
source tree states it, read here from the files themselves: the name and
version of project() in CMakeLists.txt, the summary of
packaging/product.json (every package's description) and the copyright
line of LICENSE. The numeric version (VS_FIXEDFILEINFO) and the text one
(StringFileInfo) must both be the project's version, and the original file
name the DLL's own. Prints one line per field and "N passed, N failed".
"""
import json
import os
import re
import sys

import pefile

VFT_DLL = 2
VOS_NT_WINDOWS32 = 0x40004
US_ENGLISH_UNICODE = "040904b0"


def project(source_dir):
    with open(os.path.join(source_dir, "CMakeLists.txt"), encoding="utf-8") as f:
        m = re.search(r'project\(\s*(\w+)\s+VERSION\s+([0-9.]+)\s', f.read())
    if not m:
        raise SystemExit("no project(NAME VERSION ...) in CMakeLists.txt")
    with open(os.path.join(source_dir, "packaging", "product.json"), encoding="utf-8") as f:
        summary = json.load(f)["summary"]
    with open(os.path.join(source_dir, "LICENSE"), encoding="utf-8") as f:
        copyright = next(line.strip() for line in f if line.startswith("Copyright "))
    return m.group(1), m.group(2), summary, copyright


def version_resource(path):
    pe = pefile.PE(path, fast_load=True)
    pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    if not hasattr(pe, "VS_FIXEDFILEINFO"):
        raise SystemExit("FAILED: %s has no version resource\n0 passed, 1 failed" % path)
    fixed = pe.VS_FIXEDFILEINFO[0]
    strings, translations = {}, []
    for info in pe.FileInfo[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                strings[table.LangID.decode().lower()] = {
                    k.decode(): v.decode() for k, v in table.entries.items()}
        elif info.Key == b"VarFileInfo":
            for var in info.Var:
                translations += list(var.entry.values())
    return fixed, strings, translations


def main():
    dll, source_dir = sys.argv[1], sys.argv[2]
    name, version, description, copyright = project(source_dir)
    fixed, strings, translations = version_resource(dll)
    major, minor, patch = (int(n) for n in version.split("."))
    text = strings.get(US_ENGLISH_UNICODE, {})
    holder = re.sub(r"^Copyright \(c\) [0-9, -]+ ", "", copyright)

    checks = [
        ("FILEVERSION", "%d.%d.%d.%d" % (fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
                                         fixed.FileVersionLS >> 16, fixed.FileVersionLS & 0xFFFF),
         "%d.%d.%d.0" % (major, minor, patch)),
        ("PRODUCTVERSION", "%d.%d.%d.%d" % (fixed.ProductVersionMS >> 16, fixed.ProductVersionMS & 0xFFFF,
                                            fixed.ProductVersionLS >> 16, fixed.ProductVersionLS & 0xFFFF),
         "%d.%d.%d.0" % (major, minor, patch)),
        ("FILETYPE", fixed.FileType, VFT_DLL),
        ("FILEOS", fixed.FileOS, VOS_NT_WINDOWS32),
        ("string tables", sorted(strings), [US_ENGLISH_UNICODE]),
        ("Translation", translations, ["0x0409 0x04b0"]),
        ("FileVersion", text.get("FileVersion"), version),
        ("ProductVersion", text.get("ProductVersion"), version),
        ("ProductName", text.get("ProductName"), name),
        ("FileDescription", text.get("FileDescription"), description),
        ("OriginalFilename", text.get("OriginalFilename"), os.path.basename(dll)),
        ("InternalName", text.get("InternalName"), os.path.splitext(os.path.basename(dll))[0]),
        ("LegalCopyright", text.get("LegalCopyright"), copyright),
        ("CompanyName", text.get("CompanyName"), holder),
    ]
    passed = failed = 0
    for field, got, expected in checks:
        if got == expected:
            print("ok    %s: %s" % (field, got))
            passed += 1
        else:
            print("FAIL  %s: %r, expected %r" % (field, got, expected))
            failed += 1
    print("%s: %d passed, %d failed" % (os.path.basename(dll), passed, failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
