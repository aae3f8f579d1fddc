// Loading the module into a real connection every way a host can, and what
// the load adds to the connection.
#include "test_support.hpp"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <set>

namespace quorvel_test {
namespace {

std::set<std::string> collations(const Db& db) {
    const auto names = db.column("SELECT name FROM pragma_collation_list");
    return {names.begin(), names.end()};
}

std::set<std::string> functions(const Db& db) {
    const auto names = db.column("SELECT name FROM pragma_function_list");
    return {names.begin(), names.end()};
}

std::set<std::string> added(const std::set<std::string>& before, const std::set<std::string>& after) {
    std::set<std::string> out;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::inserter(out, out.end()));
    return out;
}

// All three objects answer as they should.
void expect_objects_work(const Db& db) {
    EXPECT_EQ(db.value("SELECT group_concat(p, ' ') FROM (SELECT p FROM "
                       "(SELECT '/a/x' AS p UNION ALL SELECT '/b' UNION ALL SELECT '/a') ORDER BY p COLLATE DIRTRAVERSE)"),
              "/a /b /a/x");
    EXPECT_EQ(db.value("SELECT server_path_ns('12:/a')"), "12");
    EXPECT_EQ(db.value("SELECT server_path_rel('12:/a')"), "/a");
}

const std::set<std::string> kModuleCollations = {"DIRTRAVERSE"};
const std::set<std::string> kModuleFunctions = {"server_path_ns", "server_path_rel"};

class LoadByEntryPoint : public testing::TestWithParam<const char*> {};

TEST_P(LoadByEntryPoint, AddsExactlyTheModulesObjects) {
    Db db;
    if (sqlite3_libversion_number() < 3030000) {  // no way to list the functions
        db.load_or_fail(GetParam());
        expect_objects_work(db);
        QUORVEL_NEEDS_SQLITE(3030000, "listing what the load added (pragma_function_list)");
    }
    const auto collations_before = collations(db);
    const auto functions_before = functions(db);
    ASSERT_EQ(collations_before.count("DIRTRAVERSE"), 0u);
    ASSERT_EQ(functions_before.count("server_path_ns"), 0u);

    db.load_or_fail(GetParam());

    EXPECT_EQ(added(collations_before, collations(db)), kModuleCollations);
    EXPECT_EQ(added(functions_before, functions(db)), kModuleFunctions);
    expect_objects_work(db);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, LoadByEntryPoint,
                         testing::Values(nullptr, "sqlite3_extension_init",
                                         "sqlite3_quorvelsqliteext_init"),
                         [](const auto& info) {
                             return std::string(info.param ? info.param : "no_entry_point_named");
                         });

TEST(Load, AnUnknownEntryPointIsRefusedBySqlite) {
    Db db;
    std::string error;
    EXPECT_EQ(db.load("sqlite3_no_such_init", &error), SQLITE_ERROR);
    // The text comes from the platform's loader ("undefined symbol: ..." on
    // Linux, "Procedure not found." on Windows).
    EXPECT_FALSE(error.empty());
    std::cout << "unknown entry point: " << error << "\n";
}

TEST(Load, TwiceThroughTheCApiSucceeds) {
    Db db;
    db.load_or_fail();
    db.load_or_fail("sqlite3_quorvelsqliteext_init");
    expect_objects_work(db);
}

TEST(Load, TwiceThroughSqlSucceeds) {
    // The SQL function runs inside a statement, so SQLite refuses to replace
    // the registrations (SQLITE_BUSY); the load must still report success and
    // the first registrations stand.
    Db db;
    const std::string sql = "SELECT load_extension('" + module_path() + "')";
    db.exec(sql);
    db.exec(sql);
    db.exec("SELECT load_extension('" + module_path() + "', 'sqlite3_extension_init')");
    expect_objects_work(db);
}

TEST(Load, AfterUseTheSecondLoadKeepsIndexesWorking) {
    Db db;
    db.load_or_fail();
    db.exec("CREATE TABLE f(p TEXT COLLATE DIRTRAVERSE PRIMARY KEY);"
            "INSERT INTO f VALUES ('/b'), ('/a/x'), ('/a');");
    db.load_or_fail();
    db.exec("INSERT INTO f VALUES ('/a/a')");
    EXPECT_EQ(db.value("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(db.value("SELECT group_concat(p, ' ') FROM (SELECT p FROM f ORDER BY p)"),
              "/a /b /a/a /a/x");
}

// The entry points called directly, as a host may: pzErrMsg may be null and
// a slot it points to is never touched.
class DirectEntryCall : public testing::TestWithParam<const char*> {};

TEST_P(DirectEntryCall, IgnoresErrorSlot) {
    const sqlite3_api_routines* api = sqlite_api_table();
    ASSERT_NE(api, nullptr);
    SharedLibrary module(module_path());
    ASSERT_TRUE(module.loaded()) << module_path();
    auto entry = reinterpret_cast<EntryPoint>(module.symbol(GetParam()));
    ASSERT_NE(entry, nullptr) << GetParam();

    Db with_null_slot;
    EXPECT_EQ(entry(with_null_slot, nullptr, api), SQLITE_OK);
    expect_objects_work(with_null_slot);

    Db with_sentinel;
    char sentinel_text[] = "sentinel";
    char* slot = sentinel_text;
    EXPECT_EQ(entry(with_sentinel, &slot, api), SQLITE_OK);
    EXPECT_EQ(slot, sentinel_text);
    EXPECT_STREQ(slot, "sentinel");
    expect_objects_work(with_sentinel);

    // Again on the same connection, with a slot holding null.
    char* empty_slot = nullptr;
    EXPECT_EQ(entry(with_sentinel, &empty_slot, api), SQLITE_OK);
    EXPECT_EQ(empty_slot, nullptr);
    expect_objects_work(with_sentinel);
}

INSTANTIATE_TEST_SUITE_P(BothExports, DirectEntryCall,
                         testing::Values("sqlite3_extension_init", "sqlite3_quorvelsqliteext_init"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace quorvel_test
