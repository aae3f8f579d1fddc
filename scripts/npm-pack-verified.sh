#!/usr/bin/env bash
# npm-pack-verified.sh NAME VERSION CHECKSUMS DIR
#
# Downloads the npm registry's tarball of NAME@VERSION with `npm pack` into
# DIR and checks it against the SHA-256 recorded for NAME-VERSION.tgz in the
# file CHECKSUMS (lines "SHA256  FILE", as sha256sum writes them; npm names
# the tarball of @SCOPE/NAME SCOPE-NAME-VERSION.tgz). Prints the
# tarball's path and its SHA-256; fails, and removes the tarball, on any
# mismatch or when none is recorded. Nothing from the registry is used
# before this check.
set -euo pipefail
name=$1 version=$2 checksums=$3 dir=$4
tarball=$(printf %s "${name#@}" | tr / -)-$version.tgz
# npm's errors (a proxy's certificate, the registry unreachable) go to
# standard error with their reason; its progress and notices do not.
(cd "$dir" && npm pack --loglevel=error "$name@$version" >/dev/null)
expected=$(awk -v f="$tarball" '$2 == f {print $1}' "$checksums")
actual=$(sha256sum "$dir/$tarball" | awk '{print $1}')
if [ -z "$expected" ] || [ "$actual" != "$expected" ]; then
  rm -f "$dir/$tarball"
  echo "SHA-256 of $tarball is $actual, expected ${expected:-<none recorded in $checksums>}" >&2
  exit 1
fi
echo "$dir/$tarball $actual"
