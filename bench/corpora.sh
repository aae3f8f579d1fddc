#!/usr/bin/env bash
# corpora.sh [DIR]
#
# Real path lists for the benchmarks, made from what this machine has and
# written into DIR (default build/bench/corpora), one path a line; a list
# already there is reused, delete it to make it again. Never committed.
#
#   usr.paths            /usr as `find /usr` walks it: directories included,
#                        in the walk's order (names holding a newline left out)
#   contents_300k.paths  Debian's archive file list, from the Contents index
#   contents_1M.paths    that `apt-file update` fetches (this architecture's
#   contents_2M.paths
#                        and "all"), made absolute, byte-sorted and deduped;
#                        every (total / N)-th path, evenly spaced, then
#                        shuffled with a fixed seed: in byte order the input
#                        would already be sorted for the byte compare that
#                        the benchmarks measure against, and a sort does
#                        less work on it. contents.source names the index
#                        files used.
#   node_modules.paths   the tree that `npm ci` installs from
#                        bench/npm-corpus (a fixed set of packages, the
#                        lockfile checked: versions and integrity), optional
#                        (platform) packages and install scripts left out,
#                        rooted at /node_modules, byte-sorted then shuffled
#                        as above (the order of a directory walk depends on
#                        the file system); the tree itself is removed.
#
# A list that cannot be made (no Contents index and no network) is skipped
# with a message; the benchmarks run on the lists present.
set -euo pipefail
dir=${1:-build/bench/corpora}
mkdir -p "$dir"
tmp=$(mktemp -d "$dir/.tmp.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

if [ ! -s "$dir/usr.paths" ]; then
  # Files may come and go while other installs run: errors are not fatal.
  find /usr -name $'*\n*' -prune -o -print >"$tmp/usr" 2>/dev/null || true
  if [ -s "$tmp/usr" ]; then
    mv "$tmp/usr" "$dir/usr.paths"
    echo "corpora: usr.paths, $(wc -l <"$dir/usr.paths") paths"
  else
    echo "corpora: find /usr listed nothing, usr.paths skipped"
  fi
fi

# contents_index: the Contents files of this architecture and "all" that apt
# has downloaded, one a line.
contents_index() {
  local arch
  arch=$(dpkg --print-architecture)
  apt-get indextargets --format '$(ARCHITECTURE) $(FILENAME)' 'Identifier: Contents-deb' |
    while read -r a file; do
      if { [ "$a" = "$arch" ] || [ "$a" = all ]; } && [ -f "$file" ]; then echo "$file"; fi
    done | LC_ALL=C sort
}

# shuffle: the lines of stdin in an order shuffled by Fisher-Yates from a
# fixed seed (Perl's rand is the same drand48 on every platform).
shuffle() {
  perl -e 'srand(20261230); my @l = <STDIN>;
    for (my $i = $#l; $i > 0; --$i) { my $j = int(rand($i + 1)); @l[$i, $j] = @l[$j, $i]; }
    print @l;'
}

# sample N IN OUT: N paths of IN (or all if fewer), evenly spaced (the lines
# at floor(j * total / N) for j = 0 .. N-1), shuffled.
sample() {
  local total
  total=$(wc -l <"$2")
  awk -v n="$1" -v total="$total" '
    BEGIN { j = 0; next_line = 0 }
    NR - 1 == next_line && j < n { print; ++j; next_line = int(j * total / n) }
  ' "$2" | shuffle >"$3.tmp"
  mv "$3.tmp" "$3"
}

if [ ! -s "$dir/contents_300k.paths" ] || [ ! -s "$dir/contents_1M.paths" ] || [ ! -s "$dir/contents_2M.paths" ]; then
  if [ -z "$(contents_index)" ]; then
    if command -v apt-file >/dev/null; then
      sudo=""
      [ "$(id -u)" -eq 0 ] || sudo="sudo"
      echo "corpora: fetching the Contents index (apt-file update)"
      $sudo apt-file update >"$tmp/apt-file.log" 2>&1 || echo "corpora: apt-file update failed:" "$(tail -1 "$tmp/apt-file.log")"
    else
      echo "corpora: apt-file is not installed (scripts/install-deps.sh bench)"
    fi
  fi
  mapfile -t index < <(contents_index)
  if [ ${#index[@]} -eq 0 ]; then
    echo "corpora: no Contents index, contents_*.paths skipped"
  else
    # A Contents line is "path<blanks>section/package[,...]": the last field
    # goes. A path may hold blanks itself.
    for file in "${index[@]}"; do /usr/lib/apt/apt-helper cat-file "$file"; done |
      sed -E 's/[[:space:]]+[^[:space:]]+$//; s|^|/|' | LC_ALL=C sort -u >"$tmp/contents"
    sample 300000 "$tmp/contents" "$dir/contents_300k.paths"
    sample 1000000 "$tmp/contents" "$dir/contents_1M.paths"
    sample 2000000 "$tmp/contents" "$dir/contents_2M.paths"
    {
      echo "paths (deduped): $(wc -l <"$tmp/contents")"
      for file in "${index[@]}"; do echo "$(date -u -r "$file" +%Y-%m-%dT%H:%MZ) $file"; done
    } >"$dir/contents.source"
    echo "corpora: contents_300k.paths, contents_1M.paths and contents_2M.paths, sampled from $(wc -l <"$tmp/contents") paths"
  fi
fi

if [ ! -s "$dir/node_modules.paths" ]; then
  if command -v npm >/dev/null; then
    npm_dir="$tmp/npm"
    mkdir -p "$npm_dir"
    cp "$(dirname "$0")/npm-corpus/package.json" "$(dirname "$0")/npm-corpus/package-lock.json" "$npm_dir/"
    echo "corpora: installing the packages of bench/npm-corpus (npm ci)"
    if (cd "$npm_dir" && npm ci --omit=optional --ignore-scripts --no-audit --no-fund --loglevel=error) \
        >"$tmp/npm.log" 2>&1; then
      (cd "$npm_dir" && find node_modules -name $'*\n*' -prune -o -print) | sed 's|^|/|' | LC_ALL=C sort |
        shuffle >"$tmp/node_modules"
      mv "$tmp/node_modules" "$dir/node_modules.paths"
      echo "corpora: node_modules.paths, $(wc -l <"$dir/node_modules.paths") paths"
    else
      echo "corpora: npm ci failed, node_modules.paths skipped:" "$(tail -1 "$tmp/npm.log")"
    fi
  else
    echo "corpora: no npm, node_modules.paths skipped (scripts/install-deps.sh bench)"
  fi
fi
