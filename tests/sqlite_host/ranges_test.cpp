// Listing a directory and walking a subtree as one range of a DIRTRAVERSE
// index. For a directory path D (not the root):
//
//   entries:  path >= D || '/' AND path < D || '//'
//   subtree:  path >= D || '/' AND path < D || char(0) || '/'
//
// and for the root, entries are path < '//' and the subtree is everything.
// On random trees with odd names, for every directory, each range must give
// exactly what the model's reading of the path says (same components at the
// directory's levels, then one more or any number more), in the model's
// order, and SQLite must run it as a range search of the index.
#include "dirtraverse_model.hpp"
#include "printable.hpp"
#include "test_support.hpp"

#include <cctype>
#include <cstdio>
#include <random>
#include <set>

namespace quorvel_test {
namespace {

using namespace std::string_literals;

// Names that stress the bounds: prefixes of each other, bytes around '/'
// (' ', '-', '.', '0' are all below '/'), bytes >= 0x80, an empty name
// (giving '//' and trailing '/'), and NUL bytes (names equal under the order).
const std::vector<std::string> kNames = {
    "a", "a0", "a-", "a.b", "a b", "ab", "b", "A", "~", "\x80", "\xc3\xa9t\xc3\xa9", "", "a\0b"s, "a\0c"s, "a\0"s,
    "\x01",
};

struct Tree {
    std::vector<std::string> paths;        // every value, each once under the order
    std::vector<std::string> directories;  // directory paths, without a trailing '/'
};

// A random tree below the root: directories hold files and subdirectories
// (each also stored as a value) down to four levels, and sometimes their
// trailing-slash spelling.
Tree random_tree(std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<std::size_t> pick(0, kNames.size() - 1);
    std::uniform_int_distribution<int> fanout(3, 10);
    std::bernoulli_distribution subdirectory(0.5), trailing_slash(0.2);
    Tree tree;
    auto fill = [&](auto& self, const std::string& dir, int depth) -> void {
        if (!dir.empty()) tree.directories.push_back(dir);
        if (trailing_slash(rng)) tree.paths.push_back(dir + "/");
        for (int i = fanout(rng); i > 0; --i) {
            const std::string child = dir + "/" + kNames[pick(rng)];
            tree.paths.push_back(child);
            if (depth < 4 && subdirectory(rng)) self(self, child, depth + 1);
        }
    };
    fill(fill, "", 0);
    tree.paths.push_back("/");
    // One value per class of equal values, as a unique index holds them.
    std::set<std::string, bool (*)(const std::string&, const std::string&)> unique(
        [](const std::string& a, const std::string& b) { return model_compare(a, b) < 0; });
    std::vector<std::string> kept;
    for (const auto& p : tree.paths) {
        if (unique.insert(p).second) kept.push_back(p);
    }
    tree.paths = std::move(kept);
    std::shuffle(tree.paths.begin(), tree.paths.end(), rng);
    return tree;
}

// The model's reading: `path` lies in `dir` (split into its components, all
// read as directory names) at `extra` more levels (entries: exactly one;
// subtree: one or more).
bool below(const std::string& path, const std::vector<Component>& dir, bool entries_only) {
    const auto components = split_path(path);
    if (components.size() <= dir.size()) return false;
    if (entries_only && components.size() != dir.size() + 1) return false;
    for (std::size_t i = 0; i < dir.size(); ++i) {
        if (model_name_order(components[i].name, dir[i].name) != 0) return false;
    }
    return true;
}

std::vector<std::string> model_range(const Tree& tree, const std::string& dir, bool entries_only) {
    std::vector<std::string> out;
    const auto dir_components = dir.empty() ? std::vector<Component>{} : split_path(dir);
    for (const auto& p : tree.paths) {
        if (below(p, dir_components, entries_only)) out.push_back(p);
    }
    return model_sorted(out);
}

// The three ways an application gets a DIRTRAVERSE index on its paths; the
// queries of the last name the collation, as they must for a plain column.
struct Layout {
    const char* name;
    const char* schema;
    const char* path;  // the column as the queries write it
    int since;         // the first SQLite that has it, as sqlite3_libversion_number() counts
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

const Layout kLayouts[] = {
    {"column declared COLLATE DIRTRAVERSE", "CREATE TABLE t(path TEXT COLLATE DIRTRAVERSE PRIMARY KEY, size INT)",
     "path", 0},
    {"WITHOUT ROWID primary key",
     "CREATE TABLE t(path TEXT COLLATE DIRTRAVERSE PRIMARY KEY, size INT) WITHOUT ROWID", "path", 3008002},
    {"index on a plain column", "CREATE TABLE t(path TEXT, size INT); CREATE INDEX t_path ON t(path COLLATE DIRTRAVERSE)",
     "path COLLATE DIRTRAVERSE", 0},
};

struct Range {
    std::string entries;
    std::string subtree;
};

Range range_queries(const Layout& layout) {
    const std::string p = layout.path;
    const std::string select = "SELECT path FROM t WHERE " + p + " >= ?1 || '/' AND " + p + " < ?1 || ";
    return {select + "'//' ORDER BY " + p, select + "char(0) || '/' ORDER BY " + p};
}

// Rows must be the model's, in the model's order (values are unique under
// the order here, so the order is fully determined).
void expect_rows(const std::vector<std::string>& got, const std::vector<std::string>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i], want[i]) << what << ", row " << i;
    }
}

// EXPLAIN QUERY PLAN's lines, joined by "; ".
std::string query_plan(const Db& db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    std::string plan;
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db) << "\nin: " << sql;
        return plan;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        if (!plan.empty()) plan += "; ";
        plan += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
    }
    sqlite3_finalize(stmt);
    return plan;
}

class RangeQueries : public testing::TestWithParam<Layout> {};

TEST_P(RangeQueries, EveryDirectorysEntriesAndSubtreeAreOneRange) {
    const Layout& layout = GetParam();
    QUORVEL_NEEDS_SQLITE(layout.since, layout.name);
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        const Tree tree = random_tree(seed);
        Db db;
        db.load_or_fail();
        db.exec(layout.schema);
        db.insert_texts("INSERT INTO t(path) VALUES (?1)", tree.paths);
        const Range range = range_queries(layout);
        std::size_t rows = 0;
        for (const std::string& dir : tree.directories) {
            const auto entries = model_range(tree, dir, true);
            const auto subtree = model_range(tree, dir, false);
            expect_rows(db.column(range.entries, dir), entries, "entries of " + printable(dir));
            expect_rows(db.column(range.subtree, dir), subtree, "subtree of " + printable(dir));
            rows += subtree.size();
        }
        const std::string p = layout.path;
        expect_rows(db.column("SELECT path FROM t WHERE " + p + " < '//' ORDER BY " + p),
                    model_range(tree, "", true), "entries of the root");
        expect_rows(db.column("SELECT path FROM t ORDER BY " + p), model_range(tree, "", false),
                    "subtree of the root");
        std::printf("seed %d: %zu paths, %zu directories\n", static_cast<int>(seed), tree.paths.size(),
                    tree.directories.size());
        EXPECT_GT(tree.directories.size(), 20u) << "seed " << seed;
        EXPECT_GT(rows, tree.paths.size()) << "seed " << seed;
    }
}

TEST_P(RangeQueries, RunAsARangeSearchOfTheIndex) {
    const Layout& layout = GetParam();
    QUORVEL_NEEDS_SQLITE(layout.since, layout.name);
    Db db;
    db.load_or_fail();
    db.exec(layout.schema);
    const Range range = range_queries(layout);
    for (const std::string& sql : {range.entries, range.subtree}) {
        const std::string plan = query_plan(db, sql);
        // Before 3.36 the plan reads "SEARCH TABLE t USING ...".
        EXPECT_TRUE(plan.find("SEARCH t USING") != std::string::npos ||
                    plan.find("SEARCH TABLE t USING") != std::string::npos)
            << plan;
        EXPECT_NE(plan.find("(path>? AND path<?)"), std::string::npos) << plan;
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << "the index gives the order: " << plan;
    }
}

INSTANTIATE_TEST_SUITE_P(EachLayout, RangeQueries, testing::ValuesIn(kLayouts), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

}  // namespace
}  // namespace quorvel_test
