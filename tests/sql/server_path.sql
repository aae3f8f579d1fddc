-- server_path_ns() and server_path_rel() through SQL. Every row: a label and 1.
-- Written for the oldest SQLite tested, 3.7.17 (no WITH, no pragma functions).
-- IS, not =, so that a NULL where a value is expected fails the row.
SELECT 'ns of 123:/a/b', server_path_ns('123:/a/b') IS 123;
SELECT 'rel of 123:/a/b', server_path_rel('123:/a/b') IS '/a/b';
SELECT 'negative', server_path_ns('-5:/a') IS -5;
SELECT 'leading zeros', server_path_ns('007:x') IS 7;
SELECT 'empty relative part', server_path_rel('0:') IS '';
SELECT 'empty relative part is text', typeof(server_path_rel('0:')) IS 'text';
SELECT 'zero', server_path_ns('0:') IS 0;
SELECT 'no digits', server_path_ns(':/a') IS NULL;
SELECT 'no digits, rel still found', server_path_rel(':/a') IS '/a';
SELECT 'sign without digits', server_path_ns('-:/a') IS NULL;
SELECT 'no colon: ns', server_path_ns('12') IS NULL;
SELECT 'no colon: rel', server_path_rel('12') IS NULL;
SELECT 'letter in the number', server_path_ns('1a:/a') IS NULL;
SELECT 'plus sign', server_path_ns('+1:/a') IS NULL;
SELECT 'leading blank', server_path_ns(' 1:/a') IS NULL;
SELECT 'double minus', server_path_ns('--1:') IS NULL;
SELECT 'double minus, rel', server_path_rel('--1:') IS '';
SELECT 'words', server_path_ns('abc:/x') IS NULL;
SELECT 'first colon: ns', server_path_ns('1:a:b') IS 1;
SELECT 'first colon: rel', server_path_rel('1:a:b') IS 'a:b';
SELECT 'empty text: ns', server_path_ns('') IS NULL;
SELECT 'empty text: rel', server_path_rel('') IS NULL;
SELECT 'largest', server_path_ns('9223372036854775807:/a') IS 9223372036854775807;
SELECT '2^63 reads as the most negative', server_path_ns('9223372036854775808:/a') IS -9223372036854775807 - 1;
SELECT '2^64-1 reads as -1', server_path_ns('18446744073709551615:/a') IS -1;
SELECT '2^64 is too large', server_path_ns('18446744073709551616:/a') IS NULL;
SELECT '2^64: rel still found', server_path_rel('18446744073709551616:/a') IS '/a';
SELECT 'most negative', server_path_ns('-9223372036854775808:/a') IS -9223372036854775807 - 1;
SELECT 'below the most negative', server_path_ns('-9223372036854775809:/a') IS NULL;
SELECT 'zeros do not count', server_path_ns('000000000000000000000000001:') IS 1;
SELECT 'integer argument', server_path_ns(5) IS NULL AND server_path_rel(5) IS NULL;
SELECT 'real argument', server_path_ns(1.5) IS NULL AND server_path_rel(1.5) IS NULL;
SELECT 'null argument', server_path_ns(NULL) IS NULL AND server_path_rel(NULL) IS NULL;
SELECT 'blob spelling 1:/a', server_path_ns(x'313a2f61') IS NULL AND server_path_rel(x'313a2f61') IS NULL;
SELECT 'text cast from that blob', server_path_ns(CAST(x'313a2f61' AS TEXT)) IS 1;
SELECT 'a NUL ends the text', server_path_rel(CAST(x'313a2f610062' AS TEXT)) IS '/a';
SELECT 'non-ASCII after the colon', server_path_rel('42:/café/日本') IS '/café/日本';
SELECT 'non-ASCII digit', server_path_ns('٣:/a') IS NULL;
SELECT 'from a table, with the collation',
  (SELECT group_concat(server_path_ns(sp) || server_path_rel(sp), ' ')
   FROM (SELECT sp FROM (SELECT '2:/b' AS sp UNION ALL SELECT '1:/a/x' UNION ALL SELECT '1:/b' UNION ALL SELECT '1:/a')
         ORDER BY server_path_ns(sp), server_path_rel(sp) COLLATE DIRTRAVERSE))
  IS '1/a 1/b 1/a/x 2/b';

-- The result must be SQLite's own copy: these reuse the argument's buffer
-- (lower()'s result, the row's value) while the result is still in use.
CREATE TABLE long_paths(sp TEXT);
INSERT INTO long_paths VALUES ('3:/ccccccccccccccccccccccccccccccccccccccccccccc3'),
  ('1:/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1'), ('2:/bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb2');
SELECT 'result outlives the row', (SELECT max(server_path_rel(sp)) FROM long_paths)
  IS '/ccccccccccccccccccccccccccccccccccccccccccccc3';
SELECT 'result outlives its argument',
  (SELECT group_concat(server_path_rel(lower(sp)) || lower(sp), ' ') FROM long_paths)
  IS '/ccccccccccccccccccccccccccccccccccccccccccccc33:/ccccccccccccccccccccccccccccccccccccccccccccc3 '
  || '/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa11:/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1 '
  || '/bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb22:/bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb2';
