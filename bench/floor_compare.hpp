// The floor every benchmark measures the DIRTRAVERSE compare against: a
// byte compare with a collation's xCompare signature, free of SQLite so
// that the WebAssembly probe (bench/wasm/probe.cpp) compiles it too.
#pragma once

#include <cstddef>
#include <cstring>

namespace quorvel_bench {

// memcmp of the common length, then the lengths.
[[gnu::noinline]] inline int bytes_collation(void*, int la, const void* a, int lb, const void* b) noexcept {
    const int c = std::memcmp(a, b, static_cast<std::size_t>(la < lb ? la : lb));
    if (c != 0) return c < 0 ? -1 : 1;
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

}  // namespace quorvel_bench
