-- DIRTRAVERSE through SQL. Every row: a label and 1.
-- Written for the oldest SQLite tested, 3.7.17 (no WITH, no pragma functions;
-- integrity_check.sql checks the index with PRAGMA integrity_check).
CREATE TABLE t(p TEXT);
INSERT INTO t VALUES ('/b/z'), ('/a/x/1'), ('/a/y'), ('/c'), ('/a/x'), ('/b'), ('/a');

SELECT 'traversal order',
  (SELECT group_concat(p, ' ') FROM (SELECT p FROM t ORDER BY p COLLATE DIRTRAVERSE))
  IS '/a /b /c /a/x /a/y /a/x/1 /b/z';
SELECT 'descending',
  (SELECT group_concat(p, ' ') FROM (SELECT p FROM t ORDER BY p COLLATE DIRTRAVERSE DESC))
  IS '/b/z /a/x/1 /a/y /a/x /c /b /a';
SELECT 'binary order differs', (SELECT group_concat(p, ' ') FROM (SELECT p FROM t ORDER BY p))
  IS '/a /a/x /a/x/1 /a/y /b /b/z /c';

SELECT 'equal', ('/a/b' = '/a/b' COLLATE DIRTRAVERSE) IS 1;
SELECT 'first byte skipped', ('xa' = '/a' COLLATE DIRTRAVERSE) IS 1;
SELECT 'root before a name', ('/' < '/a' COLLATE DIRTRAVERSE) IS 1;
SELECT 'root before a deeper path', ('/' < '/a/b' COLLATE DIRTRAVERSE) IS 1;
SELECT 'directory before its contents', ('/a' < '/a/b' COLLATE DIRTRAVERSE) IS 1;
SELECT 'directory names decide', ('/a/b' < '/b/a' COLLATE DIRTRAVERSE) IS 1;
SELECT 'entries before subdirectories', ('/zzz' < '/a/b' COLLATE DIRTRAVERSE) IS 1;
SELECT 'name prefix first', ('/ab' < '/abc' COLLATE DIRTRAVERSE) IS 1;
SELECT 'bytes decide', ('/abc' < '/abd' COLLATE DIRTRAVERSE) IS 1;
SELECT 'upper case first', ('/B' < '/a' COLLATE DIRTRAVERSE) IS 1;
SELECT 'UTF-8 after ASCII', ('/é' > '/z' COLLATE DIRTRAVERSE) IS 1;
SELECT 'trailing slash goes deeper', ('/a/' > '/b' COLLATE DIRTRAVERSE) IS 1;
SELECT 'trailing slash before names', ('/a/' < '/a/b' COLLATE DIRTRAVERSE) IS 1;
SELECT 'empty directory first', ('//a' < '/a/b' COLLATE DIRTRAVERSE) IS 1;
SELECT 'empty component goes deeper', ('/a//b' > '/a/b' COLLATE DIRTRAVERSE) IS 1;
SELECT 'directory prefix', ('/ab/x' > '/a/x' COLLATE DIRTRAVERSE) IS 1;
SELECT 'one byte equals root', ('x' = '/' COLLATE DIRTRAVERSE) IS 1;
SELECT 'empty text first', ('' < '/' COLLATE DIRTRAVERSE) IS 1;
SELECT 'shared NUL ends the name',
  (CAST(x'2f610062' AS TEXT) = CAST(x'2f610063' AS TEXT) COLLATE DIRTRAVERSE) IS 1;

CREATE TABLE files(path TEXT COLLATE DIRTRAVERSE PRIMARY KEY);
INSERT INTO files SELECT p FROM t;
INSERT INTO files VALUES ('/'), ('/a/'), ('//a'), ('/a.txt');
SELECT 'index order',
  (SELECT group_concat(path, ' ') FROM (SELECT path FROM files ORDER BY path))
  IS '/ /a /a.txt /b /c //a /a/ /a/x /a/y /a/x/1 /b/z';
SELECT 'index lookup', (SELECT count(*) FROM files WHERE path = 'xa.txt') IS 1;
SELECT 'index range', (SELECT count(*) FROM files WHERE path > '/c' AND path < '/a/y') IS 3;
SELECT 'column collation is used', (SELECT max(path) FROM files) IS '/b/z';
INSERT OR IGNORE INTO files VALUES ('xb');
SELECT 'a value equal under the order is a duplicate key', (SELECT count(*) FROM files) IS 11;
