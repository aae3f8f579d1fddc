#!/usr/bin/env bash
# version.sh [BUILD...]
#
# Prints the version, X.Y.Z, that the builds named (folders build/BUILD) were
# configured with, as each wrote it into its build-manifest.txt from
# project(VERSION) in CMakeLists.txt, the one place it is set. Without
# arguments, every build of packaging/platforms.tsv that has been built.
# Fails when they disagree (a build left from before a version change would
# ship the old one, in the DLLs' version resource), naming the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
builds=("$@")
if [ ${#builds[@]} -eq 0 ]; then
  rows=$("$root/packaging/platforms.sh" build)
  for build in $rows; do
    [ ! -f "$root/build/$build/build-manifest.txt" ] || builds+=("$build")
  done
  [ ${#builds[@]} -gt 0 ] || { echo "no build of packaging/platforms.tsv has been built yet" >&2; exit 1; }
fi
version=""
for build in "${builds[@]}"; do
  manifest=$root/build/${build#"$root/build/"}/build-manifest.txt
  [ -f "$manifest" ] || { echo "$manifest: missing: build it first" >&2; exit 1; }
  configured=$(sed -n 's/^version=//p' "$manifest")
  if ! [[ $configured =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
    echo "$manifest: no version X.Y.Z, found: ${configured:-nothing}" >&2
    exit 1
  fi
  if [ -n "$version" ] && [ "$configured" != "$version" ]; then
    echo "$manifest says version $configured, an earlier build $version: build them again" >&2
    exit 1
  fi
  version=$configured
done
echo "$version"
