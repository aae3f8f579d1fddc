#!/usr/bin/env bash
# platforms.sh [COLUMN=VALUE...] COLUMN...
#
# The platforms the packages are built for: for each row of
# packaging/platforms.tsv, in the table's order, the named columns,
# tab-separated, on one line. A column is one of the table's (build, npm,
# wheels, deb, zip, gem), or a fact of the platform's build, which the build
# wrote itself into build/BUILD/build-manifest.txt (cmake/BuildManifest.cmake:
# version, module, processor, triple, strip, file). A platform is left out
# when any named column is "-" (it has no such package) or when a
# COLUMN=VALUE argument does not match it:
#
#   packaging/platforms.sh build deb              the builds with a .deb, and its arch
#   packaging/platforms.sh build=release triple   x86_64-linux-gnu
#
# Fails, printing nothing, on an unknown column, on a malformed row (a
# field missing or empty, named by its line and column) and on a build that
# has not been built (no manifest) when one of its facts is asked.
# QUORVEL_PLATFORMS_TABLE names another table (the tests' malformed ones).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
table=${QUORVEL_PLATFORMS_TABLE:-$here/platforms.tsv}
builds=$(dirname "$here")/build
[ $# -gt 0 ] || { echo "usage: $0 [COLUMN=VALUE...] COLUMN..." >&2; exit 2; }
awk -F'\t' -v OFS='\t' -v args="$(printf '%s\t' "$@")" -v table="$table" -v builds="$builds" '
  function fail(message) { print message > "/dev/stderr"; failed = 1; exit 2 }
  # The value of COLUMN for the row at hand: the table'"'"'s field, or the
  # fact of its build.
  function value_of(column,   manifest, line, key) {
    if (column in index_of) return $index_of[column]
    if (!($1 in loaded)) {
      manifest = builds "/" $1 "/build-manifest.txt"
      while ((getline line < manifest) > 0) {
        key = substr(line, 1, index(line, "=") - 1)
        facts[$1, key] = substr(line, index(line, "=") + 1)
      }
      close(manifest)
      if (!(($1, "module") in facts)) fail(manifest ": missing: build " $1 " first (make build-" $1 ")")
      loaded[$1] = 1
    }
    if (!(($1, column) in facts)) fail(builds "/" $1 "/build-manifest.txt has no " column)
    return facts[$1, column]
  }
  /^#/ || /^[[:space:]]*$/ { next }
  !columns {
    columns = NF
    for (i = 1; i <= NF; i++) { index_of[$i] = i; header[i] = $i }
    split("version module processor triple strip file", names, " ")
    for (i in names) is_fact[names[i]] = 1
    n = split(args, arg, "\t") - 1
    for (a = 1; a <= n; a++) {
      name = arg[a]
      if (name ~ /=/) { filters++; filter_col[filters] = substr(name, 1, index(name, "=") - 1)
                        filter_val[filters] = substr(name, index(name, "=") + 1); name = filter_col[filters] }
      else { wanted++; want[wanted] = name }
      if (!(name in index_of) && !(name in is_fact)) fail(table ": no column " name)
    }
    if (!wanted) fail(table ": no column to print")
    next
  }
  NF < columns { fail(table ": line " NR " has no " header[NF + 1] " (" NF " fields, not " columns ")") }
  NF > columns { fail(table ": line " NR " has " NF " fields, not " columns) }
  {
    for (i = 1; i <= NF; i++) if ($i ~ /^[[:space:]]*$/) fail(table ": line " NR " has an empty " header[i] " (\"-\" for none)")
    # The table'"'"'s own columns first: a build is read only when its row
    # is wanted.
    for (f = 1; f <= filters; f++) if ((filter_col[f] in index_of) && $index_of[filter_col[f]] != filter_val[f]) next
    for (w = 1; w <= wanted; w++) if ((want[w] in index_of) && $index_of[want[w]] == "-") next
    for (f = 1; f <= filters; f++) if (value_of(filter_col[f]) != filter_val[f]) next
    line = ""
    for (w = 1; w <= wanted; w++) {
      value = value_of(want[w])
      if (value == "") fail(table ": line " NR " has an empty " want[w])
      line = line (w > 1 ? OFS : "") value
    }
    out[++rows] = line
  }
  END {
    if (!failed && !columns) fail(table ": no header line")
    if (!failed) for (r = 1; r <= rows; r++) print out[r]
  }
' "$table"
