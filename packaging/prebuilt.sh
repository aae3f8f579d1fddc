# Sourced by the package scripts: the project's version and the prebuilt
# module of each build, stripped, as the npm package and the wheels ship
# them. Expects $root, the repository root.

# project_version BUILD_DIR: the version CMake configured in BUILD_DIR.
project_version() {
  local version
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt")
  [ -n "$version" ] || { echo "no project version in $1/CMakeCache.txt" >&2; return 1; }
  echo "$version"
}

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
