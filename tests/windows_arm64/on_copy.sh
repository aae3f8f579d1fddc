#!/usr/bin/env bash
# on_copy.sh DATABASE COMMAND... : runs COMMAND with @COPY@ replaced by the
# path of a scratch copy of DATABASE (which is never written).
set -euo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$1" "$scratch/db"
shift
args=()
for arg in "$@"; do args+=("${arg//@COPY@/$scratch/db}"); done
"${args[@]}"
