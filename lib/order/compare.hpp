// How the DIRTRAVERSE compare decides (rules in dirtraverse.hpp), once for
// every set of scanning primitives (byte_scan.hpp). Included only by the
// translation unit of each build (compare_<name>.cpp, listed in
// compare_builds.hpp), which instantiates it for its own block type;
// internal linkage for the same reason as there.
//
// It runs inside every sort and index lookup on a DIRTRAVERSE column, so it
// is built to cost little more than a byte compare. Instead of walking the
// two paths level by level, it finds the first byte where their names stop
// agreeing and decides from there:
//
//   * Before that point the bytes are identical, so every component that
//     ends before it is the same directory in both paths, and the
//     component holding it starts at the same offset in both.
//   * The scan also stops at a NUL byte both values hold, the one way two
//     names can compare equal before they end (see "Name order"); past it
//     the names' lengths decide, which the level walk (compare_levels) works
//     out from that component on. Real paths hold no NUL, so the scan stops
//     nearly always at a difference, and no name byte before it is a NUL.
//   * At a difference, the name order within that component is the order of
//     the two differing bytes, with the '/' that ends a name lowest (the
//     shorter name first); whether each path goes deeper after that
//     component is whether a '/' lies at or after the difference.
//
// The kinds of pair a real tree gives, and where each is decided:
//
//   one value a prefix of the other    compare_lengths: the shorter first
//   a difference at a component start  decide(): from the two bytes and
//   or inside a name                   whether each path goes deeper there
//                                      (the same rule for both kinds)
//   a NUL shared in a name             compare_levels_from (out of line)
//   a short value (one block or less)  compare_short: a search with words
//                                      of at most a register, then the
//                                      same decisions; or, where B has a
//                                      narrower block and the value is
//                                      longer than one of those, the long
//                                      path with them
//
// goes_deeper() asks one block in the usual case: the block at the
// difference holds the next '/' of a directory component, or the value's
// last block holds all that is left of a final component (with 32-byte
// blocks, the one of the two is selected rather than branched on). Only a
// long name after the difference needs more blocks. decide() asks it of
// the second value only when the first one's answer leaves the result open
// (about half the time on real trees).
//
// The usual compare calls no function but in tail position, so it saves
// no register.
#pragma once

#include "byte_scan.hpp"

#include <cstddef>
#include <cstdint>

#define QUORVEL_OUT_OF_LINE [[gnu::noinline]]

// A condition that changes from one pair to the next: with clang, which
// takes the hint, a select rather than a branch. The Go module and the
// crate are also compiled by other compilers.
#if defined(__has_builtin)
#if __has_builtin(__builtin_unpredictable)
#define QUORVEL_UNPREDICTABLE(condition) __builtin_unpredictable(condition)
#endif
#endif
#if !defined(QUORVEL_UNPREDICTABLE)
#define QUORVEL_UNPREDICTABLE(condition) (condition)
#endif

namespace quorvel {

// The level walk, from the start of the component holding offset `at`
// (every component before it is the same in both values): the rules as
// they stand in dirtraverse.hpp. One copy, in level_walk.cpp.
int compare_levels_from(const unsigned char* a, std::size_t len_a, const unsigned char* b, std::size_t len_b,
                        std::size_t at) noexcept;

namespace {

// Whether a path goes deeper than the level of its difference: whether a
// '/' lies at offset `at` (the difference) or after it in the len bytes at
// p. Usually one block decides: the one at `at` holds the next '/' of a
// directory component, or, where less than a block is left, the value's
// last block holds all of a final component from `at` on. Only a long name
// after the difference needs more blocks. For a value of at least one
// block, which the last block needs (it may start before `at`).
//
// Which of the two blocks it is depends on each pair: `selected` picks it
// with a select instead of a branch (see compare_long).
template <class B, bool selected = false>
QUORVEL_INLINE bool goes_deeper(const unsigned char* p, std::size_t len, std::size_t at) noexcept {
    QUORVEL_EXPECTS(at < len && len >= B::width);
    const unsigned char* from = p + at;
    const std::size_t rest = len - at;
    if constexpr (selected) {
        const std::size_t last = len - B::width;
        const std::size_t start = QUORVEL_UNPREDICTABLE(last < at) ? last : at;
        const std::size_t back = at - start;  // the bytes before `at` in the block
        if (scan::any_from<B>(B::slashes(p + start), back)) return true;
        if (back != 0) return false;  // the block ends the value
    } else {
        if (rest <= B::width) return scan::any_from<B>(B::slashes(from + rest - B::width), B::width - rest);
        // The block at `at` before any loop, not has_slash(): the usual
        // pair would pay for its loop set-up.
        if (B::slashes(from) != 0) return true;
    }
    // A long name: the following blocks, the last one ending the value.
    for (std::size_t i = B::width; rest - i > B::width; i += B::width) {
        if (B::slashes(from + i) != 0) return true;
    }
    return B::slashes(from + rest - B::width) != 0;
}

using scan::RegisterWord;

// The same for a value of any length (the short path): len bytes at p, the
// difference at `at`.
template <class B>
bool goes_deeper_any(const unsigned char* p, std::size_t len, std::size_t at) noexcept {
    if (len >= B::width) return goes_deeper<B>(p, len, at);
    if constexpr (scan::HasNarrower<B>) {
        if (len >= B::Narrower::width) return goes_deeper<typename B::Narrower>(p, len, at);
    }
    const std::size_t rest = len - at;
    if (rest >= RegisterWord::width) return scan::has_slash<RegisterWord>(p + at, rest);
    return scan::has_slash_short(p + at, rest);
}

// The name order of a differing byte: '/', which ends a name, sorts below
// every byte (the shorter name first); the other bytes keep their order.
constexpr struct NameRanks {
    unsigned char of[256];
    constexpr NameRanks() : of() {
        for (unsigned c = 0; c < 256; ++c) of[c] = static_cast<unsigned char>(c < '/' ? c + 1 : (c == '/' ? 0 : c));
    }
} kNameRank;

// The decision at a difference, from whether each path goes deeper there:
// a path that ends at this level sorts before one that goes deeper; both or
// neither deeper, the name order of the two bytes decides. So where the
// names put a first and a ends here, or the names put b first and a goes
// deeper, a's side alone decides; else b's does. a_deeper() and b_deeper()
// are asked in that order, the second only when needed. Equal bytes (the
// search also stops at a NUL both names hold) rank equal, so only the
// second side of the branch on the names looks for them: shared() decides
// then.
template <class DeeperA, class DeeperB, class Shared>
QUORVEL_INLINE int decide(unsigned char c1, unsigned char c2, DeeperA a_deeper, DeeperB b_deeper,
                          Shared shared) noexcept {
    // A branch on the names before a_deeper(), not a flag compared with
    // its answer: the two bytes are no longer needed, so a long name's loop
    // finds registers enough and the compare saves none, and each side
    // tests a's answer once.
    const unsigned rank_a = kNameRank.of[c1], rank_b = kNameRank.of[c2];
    if (rank_a < rank_b) {
        if (!a_deeper()) return -1;  // a ends here, b's name is later
    } else {
        if (rank_a == rank_b) [[unlikely]] return shared();  // equal bytes: a NUL both names hold
        if (a_deeper()) return 1;    // a goes deeper, b's name is earlier
    }
    return b_deeper() ? -1 : 1;
}

// One is a prefix of the other: the shorter one ends within the longer
// one's name at that point or at a '/' before it; either way it sorts first
// (a shorter name, or a path that ends earlier).
QUORVEL_INLINE int compare_lengths(std::size_t len_a, std::size_t len_b) noexcept {
    return len_a < len_b ? -1 : (len_a > len_b ? 1 : 0);
}

// At a stop `at` below both lengths: a difference, decided with
// deeper(value, length), whether that value goes deeper than the level of
// `at`, or a NUL both names hold, decided by the level walk.
template <class Deeper>
QUORVEL_INLINE int decide_stop(const unsigned char* a, std::size_t len_a, const unsigned char* b, std::size_t len_b,
                               std::size_t at, Deeper deeper) noexcept {
    return decide(
        a[at], b[at], [=]() noexcept { return deeper(a, len_a); }, [=]() noexcept { return deeper(b, len_b); },
        [=]() noexcept { return compare_levels_from(a, len_a, b, len_b, at); });
}

// Once the search has looked at the n bytes of the shorter value: a prefix
// where it found no stop, else decide_stop().
template <class Deeper>
QUORVEL_INLINE int decide_at(const unsigned char* a, std::size_t len_a, const unsigned char* b, std::size_t len_b,
                             scan::Stop stop, Deeper deeper) noexcept {
    if (!stop.found) return compare_lengths(len_a, len_b);
    return decide_stop(a, len_a, b, len_b, stop.at, deeper);
}

// Values of which the shorter (n bytes) has at most one block: the search
// with words, then the same decisions for any lengths.
template <class B>
QUORVEL_OUT_OF_LINE int compare_short(const unsigned char* a, std::size_t len_a, const unsigned char* b,
                                      std::size_t len_b, std::size_t n) noexcept {
    if (n == 0) return static_cast<int>(len_a != 0) - static_cast<int>(len_b != 0);
    scan::Stop stop;
    if (n > RegisterWord::width) {
        stop = scan::find_stop<RegisterWord>(a, b, n);
    } else if (n > 4) {  // 5 to 8 bytes, with 8-byte registers
        stop = scan::find_stop<scan::Word4>(a, b, n);
    } else {
        stop = scan::find_stop_bytes(a, b, n);
    }
    const std::size_t at = stop.at;
    return decide_at(a, len_a, b, len_b, stop,
                     [at](const unsigned char* p, std::size_t len) noexcept { return goes_deeper_any<B>(p, len, at); });
}

// Values longer than one block: the search with B's blocks, then whether
// each goes deeper from its rest after the difference. With 32-byte blocks,
// a third to two thirds of the pairs of real trees have a block or less
// left after the difference, so a branch on it is mispredicted often and
// costs more than selecting the block; with narrower blocks fewer pairs
// have, and the select costs more instructions than the branch's
// mispredictions (docs/performance.md has the figures). The short path
// keeps the branch: few real pairs take it.
template <class B>
QUORVEL_INLINE int compare_long(const unsigned char* a, std::size_t len_a, const unsigned char* b, std::size_t len_b,
                                std::size_t n) noexcept {
    const scan::Stop stop = scan::find_stop<B>(a, b, n);
    const std::size_t at = stop.at;
    return decide_at(a, len_a, b, len_b, stop,
                     [at](const unsigned char* p, std::size_t len) noexcept {
                         return goes_deeper<B, (B::width >= 32)>(p, len, at);
                     });
}

// The compare, with SQLite's int lengths (a collation's xCompare). The
// first byte of each value is never compared: the search starts at offset
// 1. SQLite never passes a negative length; should one come, it counts as
// an empty value rather than as a huge size, on the short path that a
// negative shorter length takes anyway.
template <class B>
QUORVEL_INLINE int compare_sqlite(int len_a, const void* a, int len_b, const void* b) noexcept {
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    const int n = len_a < len_b ? len_a : len_b;
    if (n <= static_cast<int>(B::width)) [[unlikely]] {
        // A shorter value longer than a narrower block: the long path with
        // those blocks.
        if constexpr (scan::HasNarrower<B>) {
            using N = typename B::Narrower;
            if (n > static_cast<int>(N::width)) {
                return compare_long<N>(x, static_cast<std::size_t>(len_a), y, static_cast<std::size_t>(len_b),
                                       static_cast<std::size_t>(n));
            }
        }
        const auto size = [](int len) noexcept { return len > 0 ? static_cast<std::size_t>(len) : std::size_t{0}; };
        return compare_short<B>(x, size(len_a), y, size(len_b), size(n));
    }
    return compare_long<B>(x, static_cast<std::size_t>(len_a), y, static_cast<std::size_t>(len_b),
                           static_cast<std::size_t>(n));
}

}  // namespace
}  // namespace quorvel
