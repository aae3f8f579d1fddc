#!/usr/bin/env bash
# [QUORVEL_GLIBC_NEEDED=X.Y] control.sh PACKAGE VERSION ARCH MAINTAINER INSTALLED_SIZE
#
# The DEBIAN/control file of PACKAGE (libsqlite3-mod-quorvel or
# libsqlite3-mod-quorvel-dev), on standard output: its fields, and its
# synopsis and description from packaging/product.json (the product's
# description, then what this package holds), folded as Debian's control
# files fold them (each line indented, an empty one as " ."). The runtime
# package depends on libc6 from QUORVEL_GLIBC_NEEDED, the newest glibc
# version the module needs; the -dev package on libsqlite3-dev and on the
# runtime package of its version (the CMake package names the module).
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: $0 PACKAGE VERSION ARCH MAINTAINER INSTALLED_SIZE" >&2; exit 2; }
package=$1 version=$2 arch=$3 maintainer=$4 size=$5
root=$(cd "$(dirname "$0")/../.." && pwd)
product() { /usr/bin/python3 "$root/packaging/product.py" "$1"; }

case "$package" in
  libsqlite3-mod-quorvel)
    section=libs depends="libc6 (>= ${QUORVEL_GLIBC_NEEDED:?QUORVEL_GLIBC_NEEDED: the newest glibc version the module needs})"
    synopsis=$(product debian_synopsis)
    holds="This package holds the loadable module. The sqlite3 shell loads it with
the command .load quorvel_sqlite_ext, and SQL with
SELECT load_extension('quorvel_sqlite_ext')." ;;
  libsqlite3-mod-quorvel-dev)
    section=libdevel depends="libsqlite3-dev, libsqlite3-mod-quorvel (= $version)"
    synopsis=$(product debian_dev_synopsis)
    holds="This package holds the static library libquorvel_sqlite_ext.a and its
header quorvel_sqlite_ext.h, for programs that link SQLite and register
the extension with sqlite3_auto_extension() instead of loading it, and
the CMake package and the pkg-config file of both:
find_package(quorvel_sqlite_ext) gives the static library's target and
the loadable module's path, pkg-config quorvel_sqlite_ext the static
library's flags." ;;
  *) echo "control.sh: no package $package" >&2; exit 2 ;;
esac

echo "Package: $package"
echo "Source: $(product debian_source)"
echo "Version: $version"
echo "Architecture: $arch"
echo "Multi-Arch: same"
echo "Maintainer: $maintainer"
echo "Installed-Size: $size"
echo "Depends: $depends"
echo "Section: $section"
echo "Priority: optional"
echo "Description: $synopsis"
printf '%s\n\n%s\n' "$(product description)" "$holds" | sed 's/^$/./; s/^/ /'
