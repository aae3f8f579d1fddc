#!/usr/bin/env bash
# platforms.sh [COLUMN=VALUE...] COLUMN...
#
# Reads packaging/platforms.tsv: for each platform, in the table's order,
# the named columns, tab-separated, on one line. A platform is left out when
# any named column is "-" (it has no such package) or when a COLUMN=VALUE
# argument does not match it:
#
#   packaging/platforms.sh build deb              the builds with a .deb, and its arch
#   packaging/platforms.sh build=release triple   x86_64-linux-gnu
#
# Fails, printing nothing, on a column the table lacks and on a malformed
# row.
set -euo pipefail
table=$(cd "$(dirname "$0")" && pwd)/platforms.tsv
[ $# -gt 0 ] || { echo "usage: $0 [COLUMN=VALUE...] COLUMN..." >&2; exit 2; }
awk -F'\t' -v OFS='\t' -v args="$(printf '%s\t' "$@")" -v table="$table" '
  function fail(message) { print table ": " message > "/dev/stderr"; failed = 1; exit 2 }
  /^#/ || /^[[:space:]]*$/ { next }
  !columns {
    columns = NF
    for (i = 1; i <= NF; i++) index_of[$i] = i
    n = split(args, arg, "\t") - 1
    for (a = 1; a <= n; a++) {
      name = arg[a]
      if (name ~ /=/) { filters++; filter_col[filters] = substr(name, 1, index(name, "=") - 1)
                        filter_val[filters] = substr(name, index(name, "=") + 1); name = filter_col[filters] }
      else { wanted++; want[wanted] = name }
      if (!(name in index_of)) fail("no column " name)
    }
    if (!wanted) fail("no column to print")
    next
  }
  NF != columns { fail("line " NR " has " NF " fields, not " columns) }
  {
    for (f = 1; f <= filters; f++) if ($index_of[filter_col[f]] != filter_val[f]) next
    line = ""
    for (w = 1; w <= wanted; w++) {
      value = $index_of[want[w]]
      if (value == "") fail("line " NR " has an empty " want[w])
      if (value == "-") next
      line = line (w > 1 ? OFS : "") value
    }
    out[++rows] = line
  }
  END {
    if (!failed && !columns) fail("no header line")
    if (!failed) for (r = 1; r <= rows; r++) print out[r]
  }
' "$table"
