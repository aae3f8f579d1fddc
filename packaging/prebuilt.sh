# Sourced by the package scripts: the project's version, the prebuilt
# module of each build, stripped, as the npm package and the wheels ship
# them, and the time every package records. Expects $root, the repository
# root.

# SOURCE_DATE_EPOCH: the time of the last commit, for every timestamp in the
# packages (dpkg-deb, the wheels and the .zips read it; npm pack writes a
# fixed one), so that a commit builds to the same bytes at any time. A value
# already set is kept (a tree without its git history needs one).
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" != "$(cd "$root" && pwd -P)" ]; then
    echo "$root is not a git checkout: set SOURCE_DATE_EPOCH to the commit's time" >&2
    return 1
  fi
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH
# The modes of the files the scripts write, whatever the builder's umask.
umask 022

# project_version [BUILD_DIR...]: the version of project() in CMakeLists.txt;
# fails if a BUILD_DIR was configured with another (packaging/version.sh).
project_version() { "$root/packaging/version.sh" "$@"; }

# stage_module BUILD DIR: the module of build/BUILD (release, linux-arm64,
# windows-x64 or windows-x86), stripped with that target's tool, into DIR.
stage_module() {
  local file=quorvel_sqlite_ext.so strip=strip
  case "$1" in
    release) ;;
    linux-arm64) strip=aarch64-linux-gnu-strip ;;
    windows-x64) file=quorvel_sqlite_ext.dll strip=x86_64-w64-mingw32-strip ;;
    windows-x86) file=quorvel_sqlite_ext.dll strip=i686-w64-mingw32-strip ;;
    *) echo "unknown build: $1" >&2; return 2 ;;
  esac
  install -D -m 644 "$root/build/$1/$file" "$2/$file"
  "$strip" --strip-unneeded "$2/$file"
}
