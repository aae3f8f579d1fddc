-- needs SQLite 3.16.0 (the pragma functions)
-- A DIRTRAVERSE index built in SQL, checked by PRAGMA integrity_check. Every
-- row: a label and 1.
CREATE TABLE files(path TEXT COLLATE DIRTRAVERSE PRIMARY KEY);
INSERT INTO files VALUES ('/b/z'), ('/a/x/1'), ('/a/y'), ('/c'), ('/a/x'), ('/b'), ('/a'),
  ('/'), ('/a/'), ('//a'), ('/a.txt');
SELECT 'index integrity', (SELECT integrity_check FROM pragma_integrity_check) IS 'ok';
SELECT 'the index is the one checked',
  (SELECT count(*) FROM pragma_index_list('files') WHERE origin = 'pk') IS 1;
