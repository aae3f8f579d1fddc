// The loadable module's API table slots (see api_table.hpp); the static
// library, built with SQLITE_CORE, calls its linked SQLite and has none.
#include "api_table.hpp"

namespace quorvel {

constinit std::atomic<const sqlite3_api_routines*> api_slots[api_slot_count] = {};

// A slot, once set, never changes, and a load claims a free slot only after
// it has seen every earlier slot set to another table: so a table is held
// by one slot at most, however many loads race. A claim that loses the race
// to another load is answered by what that load stored, which may be the
// same table.
std::optional<std::size_t> api_slot_for(const sqlite3_api_routines* api) noexcept {
    for (std::size_t slot = 0; slot < api_slot_count; ++slot) {
        const sqlite3_api_routines* held = api_slots[slot].load(std::memory_order_acquire);
        if (held == nullptr &&
            api_slots[slot].compare_exchange_strong(held, api, std::memory_order_acq_rel,
                                                    std::memory_order_acquire)) {
            return slot;
        }
        if (held == api) return slot;
    }
    return std::nullopt;
}

}  // namespace quorvel
