// How the module's callbacks reach SQLite.
//
// A process may carry more than one SQLite library: a runtime's own beside
// one that a driver bundles, an application's beside a plugin's. Each hands
// the loadable module its own API table, and a callback must call the
// routines of the library whose connection runs it: a result allocated by
// one library and freed by another corrupts both heaps. So the module keeps
// one slot per API table it has seen (api_slots), and each slot has its own
// instance of the function callbacks, bound to that slot at compile time
// (SlotSqlite<N>). A slot is claimed once, with a compare-exchange, and then
// never changes; nothing is allocated and nothing is torn down.
//
// SlotSqlite<N> offers the API table's routines as static functions under
// the names of the table's members, as LinkedSqlite (linked_sqlite.hpp)
// does for the static library, so that the callbacks
// (function_callbacks.hpp) are written once for both.
#pragma once

#include <sqlite3ext.h>

#include <atomic>
#include <cstddef>
#include <optional>

namespace quorvel {

// Eight distinct SQLite libraries in one process is far more than any host
// carries (two is the case met in practice). A library that finds every
// slot taken gets the collation, which calls nothing, and not the functions:
// they answer "no such function" on its connections rather than call
// another library's routines.
inline constexpr std::size_t api_slot_count = 8;

// Null until claimed; then the table of the library that claimed it, for
// good. Constant-initialised: no code runs when the module is mapped.
extern std::atomic<const sqlite3_api_routines*> api_slots[api_slot_count];

// The slot that holds `api`, claiming the first free one if none does; no
// value when all are taken by other tables.
std::optional<std::size_t> api_slot_for(const sqlite3_api_routines* api) noexcept;

template <std::size_t Slot>
struct SlotSqlite {
    static_assert(Slot < api_slot_count);

    // The slot's table. Its callbacks are registered only after the slot
    // holds the table, and SQLite orders a registration before the calls
    // it leads to, so the table is there whenever they run.
    static const sqlite3_api_routines& api() noexcept {
        return *api_slots[Slot].load(std::memory_order_acquire);
    }

    static int value_type(sqlite3_value* v) noexcept { return api().value_type(v); }
    static const unsigned char* value_text(sqlite3_value* v) noexcept { return api().value_text(v); }
    static void result_null(sqlite3_context* c) noexcept { api().result_null(c); }
    static void result_int64(sqlite3_context* c, sqlite3_int64 n) noexcept { api().result_int64(c, n); }
    static void result_text(sqlite3_context* c, const char* s, int n, void (*d)(void*)) noexcept {
        api().result_text(c, s, n, d);
    }
    static void result_error(sqlite3_context* c, const char* s, int n) noexcept { api().result_error(c, s, n); }
    static void result_error_nomem(sqlite3_context* c) noexcept { api().result_error_nomem(c); }
};

}  // namespace quorvel
