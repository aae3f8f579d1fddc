#!/usr/bin/env bash
# version.sh [BUILD_DIR...]
#
# Prints the project's version, X.Y.Z, from the one place it is set:
# project(... VERSION X.Y.Z ...) in CMakeLists.txt. Everything else that
# names it (the packages, the DLLs' version resource) takes it from there.
# Each BUILD_DIR must have been configured with that version: a build left
# from before a version change would ship the old one (in the DLLs'
# version resource), so this fails, naming it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n '/^project(/,/)/s/^[[:space:]]*VERSION[[:space:]]\{1,\}\([^[:space:])]*\).*/\1/p' "$root/CMakeLists.txt")
if ! [[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  echo "CMakeLists.txt: no project(... VERSION X.Y.Z ...), found: ${version:-nothing}" >&2
  exit 1
fi
for build in "$@"; do
  configured=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
  if [ "$configured" != "$version" ]; then
    echo "$build was configured for version ${configured:-(none)}, CMakeLists.txt says $version: build it again" >&2
    exit 1
  fi
done
echo "$version"
