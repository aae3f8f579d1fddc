-- What the quorvel SQLite extension adds to a connection.
-- Run with: make demo   (or: sqlite3 -cmd ".load ./build/release/quorvel_sqlite_ext" < examples/demo.sql)
.headers on
.mode box
.nullvalue NULL

-- A small tree, inserted in no particular order.
CREATE TABLE t(p TEXT);
INSERT INTO t VALUES ('/usr/lib/libz.so'), ('/etc'), ('/usr/bin/ls'), ('/README'),
  ('/usr'), ('/etc/hosts'), ('/usr/lib/x86/crt1.o'), ('/usr/bin'), ('/boot'), ('/usr/lib');

.print
.print DIRTRAVERSE: at every level a directory's entries come first, then
.print the contents of its subdirectories, one subdirectory at a time.
SELECT p AS "ORDER BY p COLLATE DIRTRAVERSE" FROM t ORDER BY p COLLATE DIRTRAVERSE;

.print
.print BINARY, for comparison, mixes the levels:
SELECT p AS "ORDER BY p" FROM t ORDER BY p;

.print
.print An index on a DIRTRAVERSE column keeps the paths in that order, so a
.print "condition on it is a range of that order: path > '/usr' gives every path"
.print after /usr in it, /etc/hosts and the rest of the deeper levels among
.print them, not just the paths below /usr (the subtree range, next, is that):
CREATE TABLE files(path TEXT COLLATE DIRTRAVERSE PRIMARY KEY);
INSERT INTO files SELECT p FROM t;
SELECT path AS "path > '/usr'" FROM files WHERE path > '/usr' ORDER BY path;

.print
.print Listing a directory is one range of that index: the entries of /usr,
.print then how many paths its whole subtree holds (docs/listing.md):
SELECT path AS "entries of /usr" FROM files
WHERE path >= '/usr' || '/' AND path < '/usr' || '//' ORDER BY path;
SELECT count(*) AS "paths below /usr" FROM files
WHERE path >= '/usr' || '/' AND path < '/usr' || char(0) || '/';

.print
.print server_path_ns and server_path_rel take apart server paths such as 123:/a/b
.print (docs/functions.md). server_path_ns gives the namespace number before the
.print first colon, or NULL where that is no number (x) or one too big for 64
.print bits; server_path_rel gives the text after the first colon, whatever
.print stands before it. A text with no colon gives NULL from both.
.print Sorted by ns, then by rel in DIRTRAVERSE order:
CREATE TABLE sp(server_path TEXT);
INSERT INTO sp VALUES ('123:/a/b'), ('-5:/tmp'), ('7:/a'), ('7:/a/b/c'), ('7:/b'), ('x:/nope'),
  ('18446744073709551616:/big'), ('/no/colon');
SELECT server_path, server_path_ns(server_path) AS ns, server_path_rel(server_path) AS rel
FROM sp ORDER BY ns, rel COLLATE DIRTRAVERSE;
