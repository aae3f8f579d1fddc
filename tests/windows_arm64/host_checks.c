/* quorvel_c_host_checks GROUP MODULE FROZEN_ORDER.txt
 *
 * The host checks of the Windows arm64 suite, in C (the C++ suite's
 * host_tests cannot be built for that target): the module loaded into the
 * amalgamation's SQLite through sqlite3_load_extension, then
 *   server_paths  the functions' table of cases (server_path_cases.h, from
 *                 tests/support/server_path_cases.hpp) through SQL, in a
 *                 UTF-8 and a UTF-16 database: each text bound with its
 *                 length, each result's value and type
 *   frozen_order  the frozen order (tests/fixtures/frozen_order.txt)
 *                 sorted by ORDER BY ... COLLATE DIRTRAVERSE and walked
 *                 through a DIRTRAVERSE index, from rows inserted reversed
 *   model         the compare through SQL against the literal model of the
 *                 order (tests/model/dirtraverse_model.hpp, in C below), on
 *                 realistic and adversarial values and on every pair of
 *                 lengths around the NEON block, each value bound as a
 *                 static text placed directly before or after a page that
 *                 cannot be read (VirtualProtect PAGE_NOACCESS), so that a
 *                 read outside it faults; and the sets sorted and indexed
 * Prints one line a check and "N passed, N failed". */
#include <sqlite3.h>
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "server_path_cases.h"

/* Both counters are file-wide and only check changes them. main turns them into the summary line
   and the exit status, so a result reported through say alone would not affect the outcome. */
static int passed, failed;
/* A passing check prints nothing, which keeps server_paths quiet over its many cases. The text in
   what is used only during the call, so callers pass a local buffer. */
static void check(int ok, const char* what) {
    if (ok) {
        ++passed;
    } else {
        ++failed;
        printf("FAIL  %s\n", what);
    }
}
static void say(int ok, const char* what) {
    printf("%s  %s\n", ok ? "ok  " : "FAIL", what);
}

/* Each failure here ends the process, so callers use the handle without testing it. A NULL
   encoding keeps SQLite's default, UTF-8. */
static sqlite3* open_with_module(const char* module, const char* encoding) {
    sqlite3* db = NULL;
    char* message = NULL;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) exit(2);
    /* The encoding has to be set while the database is still empty: once it has content SQLite
       ignores the change. */
    if (encoding) {
        char* sql = sqlite3_mprintf("PRAGMA encoding = '%q'", encoding);
        sqlite3_exec(db, sql, NULL, NULL, NULL);
        sqlite3_free(sql);
    }
    /* Extension loading is off by default in SQLite. It is switched on just for this load and off
       again afterwards. */
    sqlite3_enable_load_extension(db, 1);
    if (sqlite3_load_extension(db, module, NULL, &message) != SQLITE_OK) {
        /* The failure text ends in the same "N passed, N failed" form that main prints, so the
           output closes with a summary even when no check ran. */
        printf("cannot load %s: %s\n0 passed, 1 failed\n", module, message ? message : "");
        exit(1);
    }
    sqlite3_enable_load_extension(db, 0);
    return db;
}

/* Compiles the first statement of sql, reading up to its terminating NUL. A failure ends the run,
   so the result can be stepped at once. */
static sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = NULL;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, NULL) != SQLITE_OK) {
        printf("cannot prepare %s: %s\n0 passed, 1 failed\n", sql, sqlite3_errmsg(db));
        exit(1);
    }
    return stmt;
}

/* Runs every statement in sql in turn, which lets callers join several with semicolons. Rows are
   dropped because no callback is given. */
static void exec(sqlite3* db, const char* sql) {
    char* message = NULL;
    if (sqlite3_exec(db, sql, NULL, NULL, &message) != SQLITE_OK) {
        printf("%s: %s\n0 passed, 1 failed\n", sql, message ? message : "");
        exit(1);
    }
}

/* ---- the functions' table of cases ---- */
static void server_paths(const char* module) {
    const char* encodings[] = {"UTF-8", "UTF-16le"};
    for (int e = 0; e < 2; ++e) {
        sqlite3* db = open_with_module(module, encodings[e]);
        /* Both functions read the same parameter, so one bind feeds them and a single row carries
           both results. */
        sqlite3_stmt* stmt = prepare(db, "SELECT server_path_ns(?1), server_path_rel(?1)");
        /* failed runs on across both encodings. Comparing it with this snapshot tells whether this
           database added a failure. */
        int before = failed;
        size_t n = sizeof server_path_cases / sizeof server_path_cases[0];
        for (size_t i = 0; i < n; ++i) {
            const struct server_path_case* c = &server_path_cases[i];
            /* The explicit length lets a text contain NUL bytes. In the UTF-16 database SQLite
               converts the text on its way in. */
            sqlite3_bind_text(stmt, 1, c->text, (int)c->size, SQLITE_STATIC);
            int ok = sqlite3_step(stmt) == SQLITE_ROW;
            if (ok && c->has_ns) {
                /* The type is tested as well as the value, because sqlite3_column_int64 also gives
                   0 for NULL, and a NULL result would then pass for an expected 0. */
                ok = sqlite3_column_type(stmt, 0) == SQLITE_INTEGER && sqlite3_column_int64(stmt, 0) == c->ns;
            } else if (ok) {
                ok = sqlite3_column_type(stmt, 0) == SQLITE_NULL;
            }
            if (ok && c->has_rel) {
                const unsigned char* rel = sqlite3_column_text(stmt, 1);
                /* sqlite3_column_bytes counts UTF-8 bytes after sqlite3_column_text, so rel_size
                   holds for both encodings. The test of rel comes before memcmp, which must not
                   get a null pointer. */
                ok = sqlite3_column_type(stmt, 1) == SQLITE_TEXT && rel &&
                     (size_t)sqlite3_column_bytes(stmt, 1) == c->rel_size && memcmp(rel, c->rel, c->rel_size) == 0;
            } else if (ok) {
                ok = sqlite3_column_type(stmt, 1) == SQLITE_NULL;
            }
            char what[200];
            sprintf(what, "%s: case %u", encodings[e], (unsigned)i);
            check(ok, what);
            /* A statement that has been stepped must be reset before the next sqlite3_bind_text,
               which otherwise fails with SQLITE_MISUSE. */
            sqlite3_reset(stmt);
        }
        char what[200];
        sprintf(what, "%s database: the %u cases of the functions' table, each value and type", encodings[e],
                (unsigned)n);
        say(failed == before, what);
        /* Statements go before their connection: sqlite3_close refuses to close while one is still
           open. */
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
}

/* ---- values ---- */
typedef struct { char* data; size_t size; } value;
/* A growing array in which {0} is a valid empty set. Each item owns its own copy of the bytes. A
   push may move items, so a pointer to an item does not outlast the next push, while its data
   pointer does. */
typedef struct { value* items; size_t count, capacity; } values;

static void push(values* set, const char* data, size_t size) {
    if (set->count == set->capacity) {
        /* Capacity goes 0, 1024, 2048 and so on. */
        set->capacity = set->capacity ? set->capacity * 2 : 1024;
        set->items = realloc(set->items, set->capacity * sizeof(value));
    }
    /* The extra byte keeps the request above zero for an empty value. A null data pointer would
       later be bound as SQL NULL instead of as an empty text. No terminator is written, so size is
       the only length. */
    value v = {malloc(size + 1), size};
    memcpy(v.data, data, size);
    set->items[set->count++] = v;
}

static void read_frozen_order(const char* path, values* set) {
    FILE* in = fopen(path, "rb");
    if (!in) {
        printf("cannot read %s\n0 passed, 1 failed\n", path);
        exit(1);
    }
    /* A line of at most 65535 characters yields at most 32767 bytes, since its first character is
       skipped and two digits make one byte, so bytes cannot overflow. */
    char line[65536];
    char bytes[32768];
    while (fgets(line, sizeof line, in)) {
        /* The file is opened in binary mode, so a CRLF ending arrives whole and is cut here at the
           '\r'. */
        size_t len = strcspn(line, "\r\n");
        line[len] = '\0';
        if (len == 0 || line[0] == '#') continue;
        size_t n = 0;
        /* The first character is a marker and is skipped; lower-case hex pairs follow. After the
           marker, "2f61" gives 2*16+15 = 47, '/', then 6*16+1 = 97, 'a'. A line with the marker
           alone has no pairs and becomes the empty value, which a blank line could not express
           because it is skipped. */
        for (size_t i = 1; i + 1 < len; i += 2) {
            unsigned hi = (unsigned)(line[i] <= '9' ? line[i] - '0' : line[i] - 'a' + 10);
            unsigned lo = (unsigned)(line[i + 1] <= '9' ? line[i + 1] - '0' : line[i + 1] - 'a' + 10);
            bytes[n++] = (char)(hi * 16 + lo);
        }
        push(set, bytes, n);
    }
    fclose(in);
}

/* ---- the literal model (tests/model/dirtraverse_model.hpp) ---- */
static int model_name_order(const char* a, size_t an, const char* b, size_t bn) {
    /* Bytes are compared unsigned, so 0x80 sorts after 'a'. If the common part decides nothing,
       the shorter name comes first. */
    size_t common = an < bn ? an : bn;
    for (size_t i = 0; i < common; ++i) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (x != y) return x < y ? -1 : 1;
        /* A NUL at the same place in both names ends the comparison of bytes, and the lengths
           decide. "a\0z" (3 bytes) sorts before "a\0bc" (4 bytes) although 'z' is above 'b', and
           "a\0z" equals "a\0b". Different values can therefore tie. */
        if (x == 0) break;
    }
    if (an == bn) return 0;
    return an < bn ? -1 : 1;
}

/* The component of value (size n) that begins at *at: its length; *final
 * when no '/' ends it. */
static size_t component(const char* v, size_t n, size_t at, int* final) {
    /* at may equal n, as after a trailing '/': the component is then empty and final. It never
       exceeds n, because model_compare steps past a '/' only when one was found. */
    const char* slash = at < n ? memchr(v + at, '/', n - at) : NULL;
    *final = slash == NULL;
    return slash ? (size_t)(slash - (v + at)) : n - at;
}

/* Walks both values one component at a time. At the first level where just one value ends, that
   one comes first whatever the names: "/b" sorts before "/a/c", since "b" is final and "a" is not.
   Only when both end, or both go on, do the names count. An empty value precedes all others. */
static int model_compare(const value* a, const value* b) {
    if (a->size == 0 || b->size == 0) {
        if (a->size == 0 && b->size == 0) return 0;
        return a->size == 0 ? -1 : 1;
    }
    /* The first byte is skipped without being looked at, so "/a" and "xa" compare equal. */
    size_t ia = 1, ib = 1;
    for (;;) {
        int fa, fb;
        size_t la = component(a->data, a->size, ia, &fa);
        size_t lb = component(b->data, b->size, ib, &fb);
        if (fa && fb) return model_name_order(a->data + ia, la, b->data + ib, lb);
        if (fa) return -1;
        if (fb) return 1;
        int names = model_name_order(a->data + ia, la, b->data + ib, lb);
        if (names != 0) return names;
        /* Reached only when both components end in '/', so each index moves past its own slash and
           the loop ends with the shorter path at the latest. */
        ia += la + 1;
        ib += lb + 1;
    }
}

/* ---- deterministic sets (after tests/support/path_sets.hpp) ---- */
static uint64_t rng_state;
/* Each draw advances rng_state, so adding, removing or reordering draws in a generator changes
   every value made after that point. */
static uint64_t next_random(void) { /* splitmix64 */
    uint64_t z = (rng_state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
/* Gives 0 to n - 1; n must not be 0. */
static size_t below(size_t n) { return (size_t)(next_random() % n); }

/* Writes a name of min_len to max_len bytes, both included, and returns its length. It adds no
   terminator, and its letters contain no '/', so a name is always one component. */
static size_t random_name(char* out, size_t min_len, size_t max_len) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
    size_t n = min_len + below(max_len - min_len + 1);
    /* The - 1 leaves out the string's closing NUL. */
    for (size_t i = 0; i < n; ++i) out[i] = letters[below(sizeof letters - 1)];
    return n;
}

/* Builds a tree of plausible paths. Four users give 20 starting values, of which 16 go into dirs
   as parents; each later turn picks a parent and adds one directory or file, until set holds count
   values. */
static void realistic(values* set, size_t count) {
    static const char* const extensions[] = {".txt", ".cpp", ".hpp", ".md", ".json", ".png", ".tar.gz", ".log", ""};
    values dirs = {0};
    char p[4096];
    size_t n;
    for (int u = 0; u < 4; ++u) {
        n = (size_t)sprintf(p, "/home/");
        n += random_name(p + n, 3, 12);
        push(set, p, n);
        push(&dirs, p, n);
        n += (size_t)sprintf(p + n, "/projects");
        push(set, p, n);
        for (int j = 0; j < 3; ++j) {
            /* m restarts from n each time, so the three directories are siblings under the same
               "/projects". */
            size_t m = n;
            p[m++] = '/';
            m += random_name(p + m, 3, 16);
            push(set, p, m);
            push(&dirs, p, m);
        }
    }
    while (set->count < count) {
        size_t span = dirs.count < 64 ? dirs.count : 64;
        /* Eight draws in ten take one of the newest 64 directories, which makes branches grow
           deep, and the rest take any. dir points into dirs.items, so its path is copied to p
           before a push can move the array. */
        const value* dir = below(10) < 8 ? &dirs.items[dirs.count - 1 - below(span)] : &dirs.items[below(dirs.count)];
        size_t depth = 0;
        for (size_t i = 0; i < dir->size; ++i) depth += dir->data[i] == '/';
        memcpy(p, dir->data, dir->size);
        n = dir->size;
        p[n++] = '/';
        /* A parent with 11 slashes gets only files. This bounds the depth and keeps each path far
           below the size of p. */
        if (depth < 11 && below(100) < 18) {
            n += random_name(p + n, 3, 14);
            push(set, p, n);
            push(&dirs, p, n);
        } else {
            n += random_name(p + n, 3, 16);
            const char* ext = extensions[below(sizeof extensions / sizeof extensions[0])];
            memcpy(p + n, ext, strlen(ext));
            push(set, p, n + strlen(ext));
        }
    }
}

/* Aims at long shared prefixes, many short components, runs of slashes and awkward bytes. The six
   shapes are drawn with equal chance, and small, 1 to 40, scales three of them directly and the
   length of the shared prefix in a fourth. */
static void adversarial(values* set, size_t count) {
    /* A brace list has no closing NUL, so sizeof odd is exactly 6. The NUL tests the early stop,
       and the bytes from 0x80 up expose a signed comparison. */
    static const char odd[] = {'/', 'a', '\0', '\x80', '\xff', 'A'};
    char prefix[400], p[4096];
    size_t prefix_len = 0, n;
    /* The prefix is '/', 200 'p', '/', 150 'q': 352 bytes in all. */
    prefix[prefix_len++] = '/';
    memset(prefix + prefix_len, 'p', 200), prefix_len += 200;
    prefix[prefix_len++] = '/';
    memset(prefix + prefix_len, 'q', 150), prefix_len += 150;
    while (set->count < count) {
        n = 0;
        size_t small = 1 + below(40);
        switch (below(6)) {
            case 0:
                /* Up to 200 one-letter components, so 400 bytes with a '/' at every second one. */
                for (size_t i = small * 5; i > 0; --i) p[n++] = '/', p[n++] = (char)('a' + i % 3);
                break;
            case 1:
                /* Two such values agree for 353 bytes and differ only in the last name. */
                memcpy(p, prefix, prefix_len), n = prefix_len;
                p[n++] = '/';
                n += random_name(p + n, 3, 20);
                break;
            case 2:
                memset(p, '/', small), n = small;
                /* Leading slashes make empty components, and up to four trailing ones make the
                   value end in an empty final component. */
                n += random_name(p + n, 1, 4);
                for (size_t i = below(40) % 5; i > 0; --i) p[n++] = '/';
                break;
            case 3:
                /* Cuts the shared prefix at a multiple of 8, from 8 to 320 bytes, so values part
                   from one another at many offsets. */
                n = small * 8 < prefix_len ? small * 8 : prefix_len;
                memcpy(p, prefix, n);
                p[n++] = '/', p[n++] = 'x', p[n++] = '/';
                n += random_name(p + n, 1, 3);
                break;
            case 4:
                p[n++] = '/';
                for (size_t i = small; i > 0; --i) p[n++] = odd[below(sizeof odd)];
                break;
            default:
                p[n++] = '/';
                n += random_name(p + n, 1, 6);
                p[n++] = '/';
                n += random_name(p + n, 1, 6);
                p[n++] = '/';
        }
        push(set, p, n);
    }
}

/* ---- values against unreadable pages ---- */
typedef struct { unsigned char* base; size_t span, page; } guard_area;

/* An area of 64 KiB between two pages that cannot be read. */
static guard_area guard_area_new(void) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    guard_area g;
    g.page = info.dwPageSize;
    /* With 4096-byte pages the span is 73728 bytes, and the readable part runs from base + 4096 up
       to base + 69632. */
    g.span = 65536 + 2 * g.page;
    g.base = VirtualAlloc(NULL, g.span, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    DWORD old;
    /* VirtualProtect fails without a place to store the old protection, so old is passed although
       it is not read. */
    if (!g.base || !VirtualProtect(g.base, g.page, PAGE_NOACCESS, &old) ||
        !VirtualProtect(g.base + g.span - g.page, g.page, PAGE_NOACCESS, &old)) {
        printf("VirtualAlloc/VirtualProtect failed\n0 passed, 1 failed\n");
        exit(1);
    }
    return g;
}

/* The value copied so that it ends at the page after (after != 0) or begins
 * at the page before. */
static const char* place(guard_area* g, const value* v, int after) {
    /* With 4096-byte pages a 5-byte value placed after starts at base + 69627 and its last byte
       touches the unreadable page. An empty one points at that page itself: not a single byte may
       be read, yet the pointer is not null, so it binds as an empty text. The size must not exceed
       65536. */
    unsigned char* at = after ? g->base + g->span - g->page - v->size : g->base + g->page;
    if (v->size) memcpy(at, v->data, v->size);
    return (const char*)at;
}

/* Each operand has its own areas, so both values are in place at once, even when a value is
   compared with itself. model fills the table before the first comparison. */
static guard_area guards[2][2]; /* [operand][after] */

/* The compare's sign through SQL, each operand a static text against a
 * guard page (the collation gets SQLite's pointer to it unchanged). */
static int sql_sign(sqlite3_stmt* stmt, const value* a, int a_after, const value* b, int b_after) {
    /* This overwrites bytes the statement may still have bound from the last call. That works
       because the statement was reset and both parameters are bound anew before it is stepped. */
    sqlite3_bind_text(stmt, 1, place(&guards[0][a_after], a, a_after), (int)a->size, SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, place(&guards[1][b_after], b, b_after), (int)b->size, SQLITE_STATIC);
    /* 99 is no possible sign, so a step that returns no row counts as a disagreement. */
    int sign = 99;
    if (sqlite3_step(stmt) == SQLITE_ROW) sign = sqlite3_column_int(stmt, 0);
    sqlite3_reset(stmt);
    return sign;
}

/* Returns 0 at the first placement that disagrees, so a bad pair is counted once however many of
   its placements fail. */
static int pair_agrees(sqlite3_stmt* stmt, const value* a, const value* b) {
    int want = model_compare(a, b);
    want = (want > 0) - (want < 0);
    /* Bit 0 places a and bit 1 places b: guard 2 puts a at the front page and b at the back page. */
    for (int guard = 0; guard < 4; ++guard) {
        if (sql_sign(stmt, a, guard & 1, b, guard >> 1) != want) return 0;
    }
    return 1;
}

static const value* sort_set;
static int by_model(const void* x, const void* y) {
    int c = model_compare(x, y);
    return c != 0 ? c : (x < y ? -1 : x > y); /* stable over equal values */
}

/* The set sorted by ORDER BY and walked through an index, against the model. */
static void sorted_and_indexed(sqlite3* db, values* set, const char* name) {
    /* The second set reuses the connection. Dropping t also drops its index t_p, so the CREATE
       INDEX below can run again. One transaction holds all the inserts. */
    exec(db, "DROP TABLE IF EXISTS t; CREATE TABLE t(p TEXT); BEGIN");
    sqlite3_stmt* insert = prepare(db, "INSERT INTO t VALUES (?1)");
    for (size_t i = set->count; i-- > 0;) {
        sqlite3_bind_text(insert, 1, set->items[i].data, (int)set->items[i].size, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "COMMIT");
    value* sorted = malloc(set->count * sizeof(value));
    /* Only the pointers are copied: sorted shares its bytes with set, and freeing it releases the
       array alone. */
    memcpy(sorted, set->items, set->count * sizeof(value));
    qsort(sorted, set->count, sizeof(value), by_model);
    /* The order matters. The first query runs while no index exists and has to sort; then the
       index is built; INDEXED BY makes the last query fail to prepare if it cannot use that index. */
    const char* queries[] = {"SELECT p FROM t ORDER BY p COLLATE DIRTRAVERSE",
                             "CREATE INDEX t_p ON t(p COLLATE DIRTRAVERSE)",
                             "SELECT p FROM t INDEXED BY t_p ORDER BY p COLLATE DIRTRAVERSE"};
    for (int q = 0; q < 3; ++q) {
        if (q == 1) {
            exec(db, queries[q]);
            continue;
        }
        sqlite3_stmt* stmt = prepare(db, queries[q]);
        size_t i = 0;
        int ok = 1;
        value previous = {NULL, 0};
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            /* got borrows SQLite's memory, which the next step may reuse. That is why previous
               takes a copy. */
            value got = {(char*)sqlite3_column_blob(stmt, 0), (size_t)sqlite3_column_bytes(stmt, 0)};
            /* the model's order: equal values under it may come in any order */
            if (i >= set->count || model_compare(&got, &sorted[i]) != 0) ok = 0;
            if (i > 0 && model_compare(&previous, &got) > 0) ok = 0;
            free(previous.data);
            previous.data = malloc(got.size + 1);
            memcpy(previous.data, got.data, got.size);
            previous.size = got.size;
            ++i;
        }
        free(previous.data);
        /* The loop catches surplus rows, this test missing ones. */
        ok = ok && i == set->count;
        char what[300];
        sprintf(what, "%s: %u values %s in the model's order", name, (unsigned)set->count,
                q == 0 ? "sorted by ORDER BY ... COLLATE DIRTRAVERSE" : "walked through a DIRTRAVERSE index");
        say(ok, what);
        check(ok, what);
        sqlite3_finalize(stmt);
    }
    exec(db, "PRAGMA integrity_check");
    free(sorted);
}

static void model(const char* module) {
    /* The default UTF-8 matters here: a conversion to UTF-16 would copy the texts away from the
       guard pages. */
    sqlite3* db = open_with_module(module, NULL);
    for (int o = 0; o < 2; ++o)
        for (int a = 0; a < 2; ++a) guards[o][a] = guard_area_new();
    /* COLLATE on the right operand governs the whole comparison. One statement serves all pairs. */
    sqlite3_stmt* stmt = prepare(db,
        "SELECT CASE WHEN ?1 < ?2 COLLATE DIRTRAVERSE THEN -1 WHEN ?1 > ?2 COLLATE DIRTRAVERSE THEN 1 ELSE 0 END");

    values sets[2] = {{0}, {0}};
    const char* names[2] = {"realistic", "adversarial"};
    rng_state = 1;
    realistic(&sets[0], 20000);
    /* Seeding again makes the second set independent of how many draws the first one took. */
    rng_state = 2;
    adversarial(&sets[1], 20000);
    for (int s = 0; s < 2; ++s) {
        values* set = &sets[s];
        size_t pairs = 0, bad = 0;
        /* Neighbours in the model's order, both ways round, and random pairs. */
        value* sorted = malloc(set->count * sizeof(value));
        memcpy(sorted, set->items, set->count * sizeof(value));
        qsort(sorted, set->count, sizeof(value), by_model);
        /* Neighbours share the longest prefixes and so test the compare hardest; the swapped call
           checks that the sign turns round. For 20000 values this gives 39998 pairs, and the next
           loop adds 40000. */
        for (size_t i = 0; i + 1 < set->count; ++i) {
            bad += !pair_agrees(stmt, &sorted[i], &sorted[i + 1]);
            bad += !pair_agrees(stmt, &sorted[i + 1], &sorted[i]);
            pairs += 2;
        }
        for (size_t i = 0; i < set->count; ++i) {
            bad += !pair_agrees(stmt, &set->items[below(set->count)], &set->items[below(set->count)]);
            /* A value against itself must give 0, with its two copies at different addresses. */
            bad += !pair_agrees(stmt, &set->items[i], &set->items[i]);
            pairs += 2;
        }
        free(sorted);
        char what[300];
        sprintf(what, "%s: %u pairs, each with the 4 placements against unreadable pages, agree with the model "
                "(%u do not)", names[s], (unsigned)pairs, (unsigned)bad);
        say(bad == 0, what);
        check(bad == 0, what);
        sorted_and_indexed(db, set, names[s]);
    }

    /* Every pair of lengths around the 16-byte NEON block: equal runs of
     * bytes that differ, or not, in their last byte or in a '/', at every
     * length from 0 to 48, each against a guard page on either side. */
    {
        /* 49 * 49 lengths times 4 kinds make 9604 pairs. */
        size_t pairs = 0, bad = 0;
        char x[64], y[64];
        for (size_t la = 0; la <= 48; ++la) {
            for (size_t lb = 0; lb <= 48; ++lb) {
                for (int kind = 0; kind < 4; ++kind) {
                    /* Both runs are rebuilt for each kind, because the kinds alter them. The
                       letters repeat every 7 bytes, which does not divide 16, so a block read at
                       the wrong offset shows different letters. */
                    for (size_t i = 0; i < la; ++i) x[i] = i == 0 ? '/' : (char)('a' + i % 7);
                    for (size_t i = 0; i < lb; ++i) y[i] = i == 0 ? '/' : (char)('a' + i % 7);
                    /* 'z' lies outside the run, whose letters stop at 'g'. The length tests of the
                       three kinds keep the leading '/' intact; values too short for a change are
                       compared unaltered. */
                    if (kind == 1 && lb > 1) y[lb - 1] = 'z';
                    if (kind == 2 && la > 2) x[la / 2] = '/';
                    /* At la = lb = 17 the last byte of x is 'c' (16 % 7 = 2) and that of y is NUL,
                       so x must come out greater. */
                    if (kind == 3 && lb > 2) y[lb - 1] = '\0';
                    value a = {x, la}, b = {y, lb};
                    bad += !pair_agrees(stmt, &a, &b);
                    ++pairs;
                }
            }
        }
        char what[300];
        sprintf(what, "lengths 0 to 48 against each other: %u pairs, 4 placements each, agree with the model "
                "(%u do not)", (unsigned)pairs, (unsigned)bad);
        say(bad == 0, what);
        check(bad == 0, what);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

/* Expects the file's exact bytes at each position, where sorted_and_indexed accepts any order
   among ties. Two different values that the collation calls equal would therefore have no reliable
   place in the file. */
static void frozen_order(const char* module, const char* path) {
    values set = {0};
    read_frozen_order(path, &set);
    sqlite3* db = open_with_module(module, NULL);
    exec(db, "CREATE TABLE t(p TEXT); BEGIN");
    sqlite3_stmt* insert = prepare(db, "INSERT INTO t VALUES (?1)");
    /* Row order is the exact reverse of the expected one, so a query that merely returned rows as
       stored would fail. The test before the decrement lets the unsigned index stop after 0. */
    for (size_t i = set.count; i-- > 0;) {
        sqlite3_bind_text(insert, 1, set.items[i].data, (int)set.items[i].size, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "COMMIT; CREATE INDEX t_p ON t(p COLLATE DIRTRAVERSE)");
    /* The index already exists here. The unary + keeps SQLite from using it for the first ORDER
       BY, so that query really sorts. */
    const char* queries[] = {"SELECT p FROM t ORDER BY +p COLLATE DIRTRAVERSE",
                             "SELECT p FROM t INDEXED BY t_p ORDER BY p COLLATE DIRTRAVERSE"};
    for (int q = 0; q < 2; ++q) {
        sqlite3_stmt* stmt = prepare(db, queries[q]);
        size_t i = 0;
        int ok = 1;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            size_t n = (size_t)sqlite3_column_bytes(stmt, 0);
            const void* p = sqlite3_column_blob(stmt, 0);
            /* sqlite3_column_blob gives NULL for an empty value, so memcmp is called only when n
               is not 0. */
            if (i >= set.count || n != set.items[i].size || (n && memcmp(p, set.items[i].data, n) != 0)) ok = 0;
            ++i;
        }
        ok = ok && i == set.count;
        char what[200];
        sprintf(what, "the frozen order's %u values %s", (unsigned)set.count,
                q == 0 ? "sorted by ORDER BY ... COLLATE DIRTRAVERSE" : "walked through a DIRTRAVERSE index");
        say(ok, what);
        check(ok, what);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
}

/* All three arguments are required for every group, although only frozen_order reads the last. The
   exit status is 0 for success, 1 for a failed check or set-up, and 2 for wrong usage or a
   database that cannot be opened. */
int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s server_paths|frozen_order|model MODULE FROZEN_ORDER.txt\n", argv[0]);
        return 2;
    }
    if (strcmp(argv[1], "server_paths") == 0) server_paths(argv[2]);
    else if (strcmp(argv[1], "frozen_order") == 0) frozen_order(argv[2], argv[3]);
    else if (strcmp(argv[1], "model") == 0) model(argv[2]);
    else return 2;
    printf("%d passed, %d failed\n", passed, failed);
    /* A run that made no check at all counts as a failure. */
    return failed == 0 && passed > 0 ? 0 : 1;
}
