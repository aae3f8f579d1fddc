// The scanning primitives of one block type (lib/order/byte_scan.hpp)
// against their contracts, with exact answers: a table of value pairs whose
// first stop (a differing byte or a NUL both hold) and first '/' are known
// by construction, run through B's stops/slashes/lowest, find_stop,
// has_slash and goes_deeper. Each build's primitives are compiled in a unit
// of their own with that build's instruction set (cmake/CompareBuilds.cmake writes them),
// as the product compiles them; the compare itself cannot show a stop
// reported too early, which its level walk answers right, only slower.
#pragma once

#include "order/compare.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace quorvel_test::byte_scan_contract {
namespace {

namespace scan = quorvel::scan;
using quorvel::goes_deeper;

struct Failures {
    std::vector<std::string> list;
    void check(bool ok, const std::string& what) {
        if (!ok && list.size() < 20) list.push_back(what);
    }
};

// The bytes a block of width w is filled with: no '/', no NUL, and bytes
// that differ from their neighbours so that a shifted read would show
// (kEqualBytes puts the other classes among them).
inline std::string filler(std::size_t n) {
    std::string s(n, 'a');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 23);
    return s;
}

inline const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// The byte pairs that must stop a scan, and pairs that must not: bytes
// differing in the high bit only, which a word-wise test must keep apart.
struct BytePair {
    char a, b;
};
constexpr BytePair kStops[] = {{'a', 'b'}, {'a', '\xe1'}, {'\0', '\x80'}, {'/', '\xaf'}, {'\0', '\0'}, {'\xff', '\0'}};
constexpr char kNotSlashes[] = {'a', '\xaf', '\0', '.', '0'};
// Bytes that two names may hold alike, one of each class: '/', a byte with
// the high bit, 0xff, a control byte, '.', a letter.
constexpr char kEqualBytes[] = {'/', '\x80', '\xaf', '\xff', '\x01', '.', 'a'};

inline std::string printable(char c) {
    static const char digits[] = "0123456789abcdef";
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f) return std::string("'") + c + "'";
    return std::string("0x") + digits[u >> 4] + digits[u & 0xf];
}

template <class B>
std::vector<std::string> failures(const char* build) {
    Failures f;
    const std::string at = std::string(build) + ": ";
    constexpr std::size_t w = B::width;

    // One block: the mask of stops and of slashes marks exactly byte k, and
    // lowest() gives k; with a second mark after k, still k.
    for (std::size_t k = 0; k < w; ++k) {
        for (const BytePair& pair : kStops) {
            std::string a = filler(w), b = filler(w);
            a[k] = pair.a;
            b[k] = pair.b;
            const auto m = B::stops(bytes(a), bytes(b));
            f.check(m != 0 && B::lowest(m) == k, at + "stops/lowest at byte " + std::to_string(k));
            for (std::size_t j = 0; j < w; ++j) {
                f.check(scan::any_from<B>(m, j) == (j <= k), at + "any_from(stops at " + std::to_string(k) +
                                                                 ", " + std::to_string(j) + ")");
            }
            if (k + 1 < w) {
                b[w - 1] = static_cast<char>(a[w - 1] ^ 1);
                const auto two = B::stops(bytes(a), bytes(b));
                f.check(two != 0 && B::lowest(two) == k, at + "lowest of two stops at byte " + std::to_string(k));
            }
        }
        std::string p = filler(w);
        p[k] = '/';
        const auto m = B::slashes(bytes(p));
        f.check(m != 0 && B::lowest(m) == k, at + "slashes/lowest at byte " + std::to_string(k));
        for (const char c : kNotSlashes) {
            p[k] = c;
            f.check(B::slashes(bytes(p)) == 0, at + "a byte that is no '/' marked at " + std::to_string(k));
        }
    }
    {
        const std::string a = filler(w);
        f.check(B::stops(bytes(a), bytes(a)) == 0, at + "equal blocks without NUL have no stop");
    }
    // Bytes that agree are no stop, whatever they are ('/' and bytes with
    // the high bit among them; only a NUL both hold is one): a block that
    // also stopped at a '/' would send every pair with a '/' in its shared
    // prefix to the level walk, which answers right, only slower.
    for (const char c : kEqualBytes) {
        const std::string same(w, c);
        f.check(B::stops(bytes(same), bytes(same)) == 0, at + "a block of equal " + printable(c) + " stops");
        for (std::size_t k = 0; k < w; ++k) {
            std::string a = filler(w);
            a[k] = c;
            f.check(B::stops(bytes(a), bytes(a)) == 0,
                    at + "an equal " + printable(c) + " at byte " + std::to_string(k) + " stops");
            std::string x = same, y = same;
            x[k] = 'a';
            y[k] = 'b';
            const auto m = B::stops(bytes(x), bytes(y));
            f.check(m != 0 && B::lowest(m) == k,
                    at + "stops among equal " + printable(c) + " not at the difference, byte " + std::to_string(k));
        }
    }

    // find_stop over values longer than a block: the first stop at every
    // offset, or none.
    const auto no_stop = [](const scan::Stop& s) { return !s.found; };
    const auto stop_at = [](const scan::Stop& s, std::size_t k) { return s.found && s.at == k; };
    for (std::size_t n = w + 1; n <= 3 * w + 3; ++n) {
        const std::string same = filler(n);
        f.check(no_stop(scan::find_stop<B>(bytes(same), bytes(same), n)),
                at + "find_stop of equal values of " + std::to_string(n));
        for (std::size_t k = 1; k < n; ++k) {
            for (const BytePair& pair : {kStops[0], kStops[1], kStops[4]}) {
                std::string a = same, b = same;
                a[k] = pair.a;
                b[k] = pair.b;
                if (k + 1 < n) b[n - 1] = '\xfe';  // a later difference must not win
                f.check(stop_at(scan::find_stop<B>(bytes(a), bytes(b), n), k),
                        at + "find_stop at " + std::to_string(k) + " of " + std::to_string(n));
            }
        }
        // Equal '/' before the stop: no earlier stop.
        const std::string slashes(n, '/');
        f.check(no_stop(scan::find_stop<B>(bytes(slashes), bytes(slashes), n)),
                at + "find_stop of equal '/' values of " + std::to_string(n));
        for (std::size_t k = 1; k < n; ++k) {
            std::string x = slashes, y = slashes;
            x[k] = 'a';
            y[k] = 'b';
            f.check(stop_at(scan::find_stop<B>(bytes(x), bytes(y), n), k),
                    at + "find_stop at " + std::to_string(k) + " after equal '/' of " + std::to_string(n));
        }
        // The first byte is never looked at.
        std::string a = same, b = same;
        b[0] = '\x01';
        f.check(no_stop(scan::find_stop<B>(bytes(a), bytes(b), n)), at + "find_stop looked at byte 0");
    }

    // has_slash and goes_deeper: a '/' at every offset of the rest, or none.
    for (std::size_t n = w; n <= 3 * w + 3; ++n) {
        const std::string none = filler(n);
        f.check(!scan::has_slash<B>(bytes(none), n), at + "has_slash without '/' of " + std::to_string(n));
        for (std::size_t k = 0; k < n; ++k) {
            std::string p = none;
            p[k] = '/';
            f.check(scan::has_slash<B>(bytes(p), n), at + "has_slash at " + std::to_string(k));
            // goes_deeper(p, n, from): the rest from `from` on holds the '/'
            // exactly when from <= k.
            for (std::size_t from = 1; from < n; ++from) {
                f.check(goes_deeper<B>(bytes(p), n, from) == (from <= k),
                        at + "goes_deeper from " + std::to_string(from) + " with '/' at " + std::to_string(k) +
                            " of " + std::to_string(n));
            }
        }
    }
    return f.list;
}

}  // namespace
}  // namespace quorvel_test::byte_scan_contract
