# Sourced by the package scripts: the project's version, the platform table,
# the staged module of each platform that every package takes, and the time
# every package records. Expects $root, the repository root.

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

# project_version [BUILD...]: the version the builds were configured with,
# from their manifests; fails if they disagree (packaging/version.sh).
project_version() { "$root/packaging/version.sh" "$@"; }

# platforms [COLUMN=VALUE...] COLUMN...: rows of packaging/platforms.tsv
# and the facts of their builds (packaging/platforms.sh). Taken into a variable first, so that a broken
# table stops the script.
platforms() { "$root/packaging/platforms.sh" "$@"; }

# staged_module BUILD: the path of BUILD's module as packaging/stage.sh left
# it, to be shipped unchanged; fails when it is missing, or older than the
# build's module or the manifest that says how to strip it.
staged_module() {
  local module staged
  module=$(platforms build="$1" module)
  [ -n "$module" ] || { echo "no platform $1 in packaging/platforms.tsv" >&2; return 2; }
  staged=$root/build/stage/$1/$module
  if [ ! -f "$staged" ] || [ "$root/build/$1/$module" -nt "$staged" ] ||
     [ "$root/build/$1/build-manifest.txt" -nt "$staged" ]; then
    echo "build/stage/$1/$module is missing or out of date: packaging/stage.sh $1 stages it" >&2
    return 1
  fi
  echo "$staged"
}
