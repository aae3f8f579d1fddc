// The DIRTRAVERSE compare against its rules: a table of pairs, a sorted set,
// the total-order properties over a corpus of odd values, and agreement with
// the literal model (tests/model) on random and adversarial values. Each
// test runs for every build of the compare this CPU runs, and for the one
// the product registers, each called as SQLite calls it.
#include "order/dirtraverse.hpp"
#include "dirtraverse_model.hpp"
#include "exact_buffer.hpp"
#include "guarded_value.hpp"
#include "printable.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace std::string_literals;
using namespace std::string_view_literals;
using quorvel_test::model_compare;
using quorvel_test::printable;

namespace {

class DirtraverseCompare : public testing::TestWithParam<quorvel_test::TestedBuild> {
protected:
    int compare(std::string_view a, std::string_view b) const {
        return quorvel_test::compare_exact(a, b, GetParam().collation);
    }
    int compare(const quorvel_test::GuardedValue& a, const quorvel_test::GuardedValue& b) const {
        return GetParam().collation(nullptr, static_cast<int>(a.size()), a.data(), static_cast<int>(b.size()),
                                    b.data());
    }
};

INSTANTIATE_TEST_SUITE_P(EveryBuild, DirtraverseCompare, testing::ValuesIn(quorvel_test::builds_to_test()),
                         [](const auto& info) { return std::string(info.param.name); });

struct Pair {
    std::string_view a;
    std::string_view b;
    int expected;  // sign of compare(a, b)
    const char* rule;
};

const Pair kPairs[] = {
    {"/a", "/a", 0, "equal values"},
    {"/a/b/c", "/a/b/c", 0, "equal deep values"},
    {"/a", "/b", -1, "names at the final level"},
    {"/c", "/a/x", -1, "entries of a directory before its subdirectories"},
    {"/zzz", "/a/b", -1, "ending at a level beats any name"},
    {"/a.txt", "/a/b", -1, "ending at a level beats any name"},
    {"/a0", "/a/b", -1, "ending at a level beats any name"},
    {"/a/y", "/a/x/1", -1, "same rule one level down"},
    {"/a", "/a/b", -1, "a directory before its contents"},
    {"/a/b", "/b/a", -1, "directory names decide"},
    {"/a/x/1", "/b/z", -1, "directory names decide"},
    {"/ab", "/abc", -1, "a name before its extensions"},
    {"/abc", "/abd", -1, "bytes decide"},
    {"/ab/x", "/a/x", 1, "directory a is a prefix of directory ab"},
    {"/B", "/a", -1, "upper case before lower case"},
    {"/\x80", "/z", 1, "bytes >= 0x80 after ASCII"},
    {"/\xc3\xa9", "/z", 1, "UTF-8 after ASCII"},
    {"/\xc3\xa9", "/\xc3\xa8", 1, "UTF-8 bytes unsigned"},
    {"/", "/a", -1, "root: the empty name is shorter"},
    {"/", "/a/b", -1, "root ends at the first level"},
    {"/", "x", 0, "one byte: one empty final component"},
    {"/a/", "/b", 1, "trailing '/' goes deeper"},
    {"/a/", "/a", 1, "trailing '/' goes deeper"},
    {"/a/", "/a/b", -1, "trailing '/' is an empty final name"},
    {"//a", "/a/b", -1, "empty directory component sorts first"},
    {"/a//b", "/a/b", 1, "only /a//b goes deeper at the second level"},
    {"xa", "/a", 0, "first byte never looked at"},
    {"a/b", "/a/b", -1, "skipped first byte leaves an empty directory"},
    {"\0/a"sv, "//a", 0, "first byte never looked at, even NUL"},
    {"/a\0b"sv, "/a\0c"sv, 0, "a shared NUL ends the name scan"},
    {"/a\0b"sv, "/a\0"sv, 1, "after a shared NUL the lengths decide"},
    {"/a\0"sv, "/a"sv, 1, "NUL is a byte of the name"},
    {"/\0"sv, "/"sv, 1, "NUL is a byte of the name"},
    {"/a\0b/x"sv, "/a\0c/x"sv, 0, "NUL-equal directories, then the next level"},
    {"/a\0b/y"sv, "/a\0c/x"sv, 1, "NUL-equal directories, then the next level"},
    {"/a\0b/x"sv, "/a\0cd/x"sv, -1, "NUL-equal bytes, shorter directory first"},
    {"/a\0b"sv, "/a\0c/x"sv, -1, "NUL-equal but only one goes deeper"},
    {"/a/\0"sv, "/a/"sv, 1, "NUL in a final name"},
    {"", "", 0, "empty values are equal"},
    {"", "/", -1, "empty value before the root"},
    {"", "x", -1, "empty value before one byte"},
    {"", "/a/b", -1, "empty value before everything"},
    {"", "\0"sv, -1, "empty value before a NUL byte"},
};

TEST_P(DirtraverseCompare, PairsFollowTheRules) {
    for (const Pair& p : kPairs) {
        SCOPED_TRACE(printable(p.a) + " vs " + printable(p.b) + ": " + p.rule);
        EXPECT_EQ(compare(p.a, p.b), p.expected);
        EXPECT_EQ(compare(p.b, p.a), -p.expected);
        EXPECT_EQ(model_compare(p.a, p.b), p.expected) << "the model disagrees with the table";
    }
}

TEST_P(DirtraverseCompare, SortsIntoTraversalOrder) {
    const std::vector<std::string> sorted = {
        "",       "/",      "/B",     "/a",     "/a.txt", "/ab",    "/abc",  "/b",
        "/c",     "/\xc3\xa9", "//a", "/a/",    "/a/x",   "/a/y",   "/a//b", "/a/x/",
        "/a/x/1", "/a/x/2", "/a/x/1/deep",      "/ab/x",  "/b/z",   "/b/z/z/z"};
    std::vector<std::string> shuffled = sorted;
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        std::sort(shuffled.begin(), shuffled.end(),
                  [this](const std::string& a, const std::string& b) { return compare(a, b) < 0; });
        ASSERT_EQ(shuffled, sorted);
    }
}

// Odd values: empty, one byte, NUL bytes, bytes >= 0x80, runs of '/', values
// equal under the rules but different in bytes.
const std::vector<std::string>& odd_corpus() {
    static const std::vector<std::string> corpus = {
        "", "/", "x", "\0"s, "//", "///", "/a", "xa", "/a/", "/a//", "//a", "a/b", "/a/b",
        "/a//b", "/a/b/", "/b", "/B", "/ab", "/a\0"s, "/a\0b"s, "/a\0c"s, "/a\0b/x"s,
        "/a\0c/x"s, "/a\0/x"s, "/\x80", "/\xff", "/\xff/", "/\xff/a", "/a/\x80",
        "/a/\0"s, "\0/\0"s, "/\0/\0/"s, "/a/b/c/d", "/a/b/c", "/a/bc", "/abc/d", "////a"};
    return corpus;
}

TEST_P(DirtraverseCompare, IsAConsistentTotalOrder) {
    const auto& v = odd_corpus();
    for (const auto& a : v) {
        ASSERT_EQ(compare(a, a), 0) << printable(a);
        for (const auto& b : v) {
            const int ab = compare(a, b);
            ASSERT_TRUE(ab == -1 || ab == 0 || ab == 1) << printable(a) << " " << printable(b);
            ASSERT_EQ(ab, -compare(b, a)) << printable(a) << " " << printable(b);
            for (const auto& c : v) {
                const int bc = compare(b, c);
                const int ac = compare(a, c);
                if (ab <= 0 && bc <= 0) {
                    ASSERT_LE(ac, 0) << printable(a) << " " << printable(b) << " " << printable(c);
                }
                if (ab == 0) {
                    ASSERT_EQ(ac, bc) << printable(a) << " " << printable(b) << " " << printable(c);
                }
            }
        }
    }
}

// Random values over a small alphabet, so that shared prefixes, separators,
// NUL bytes and high bytes meet often; among them bytes that differ only in
// the high bit ('a' and 0xe1, '/' and 0xaf, NUL and 0x80), which a word-wise
// search for NUL or '/' must keep apart.
std::string random_value(std::mt19937_64& rng, std::size_t max_len) {
    static const char alphabet[] = {'/', '/', '/', 'a', 'b', '\0', '\x80', 'A', '.', '\xe1', '\xaf'};
    std::uniform_int_distribution<std::size_t> length(0, max_len);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1);
    std::string s(length(rng), '\0');
    for (char& c : s) c = alphabet[pick(rng)];
    return s;
}

// A variation of v that shares a prefix with it, as neighbours in a sort do.
std::string mutate(std::mt19937_64& rng, std::string v) {
    std::uniform_int_distribution<int> op(0, 3);
    std::string tail = random_value(rng, 6);
    std::uniform_int_distribution<std::size_t> at(0, v.size());
    const std::size_t cut = at(rng);
    switch (op(rng)) {
        case 0: return v.substr(0, cut);
        case 1: return v.substr(0, cut) + tail;
        case 2: return v + tail;
        default:
            if (!v.empty()) v[cut == v.size() ? cut - 1 : cut] = tail.empty() ? '/' : tail[0];
            return v;
    }
}

TEST_P(DirtraverseCompare, AgreesWithTheModelOnRandomValues) {
    std::mt19937_64 rng(20261230);
    for (int i = 0; i < 300000; ++i) {
        // Values of one block or less (the short path) and longer ones.
        const std::string a = random_value(rng, i % 4 < 2 ? 24 : 80);
        const std::string b = (i % 2 == 0) ? mutate(rng, a) : random_value(rng, i % 4 < 2 ? 24 : 80);
        ASSERT_EQ(compare(a, b), model_compare(a, b)) << printable(a) << " vs " << printable(b);
    }
}

TEST_P(DirtraverseCompare, AgreesWithTheModelOnLongSharedPrefixes) {
    // Word-sized strides, long components and deep paths with one difference
    // placed at every offset around a word boundary.
    std::mt19937_64 rng(99);
    const std::string bases[] = {
        std::string(40, 'a'), std::string("/").append(70, 'q').append("/").append(33, 'r'),
        "/a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p", "////////////////////////",
        "/home/user/projects/alpha/src/module/file_name.txt"};
    for (const std::string& base : bases) {
        for (std::size_t at = 0; at < base.size(); ++at) {
            for (char c : {'\0', '/', 'a', 'z', '\x80', '\xff'}) {
                std::string changed = base;
                changed[at] = c;
                for (const std::string& other : {base, base.substr(0, at), changed + "/x",
                                                 mutate(rng, base)}) {
                    ASSERT_EQ(compare(changed, other), model_compare(changed, other))
                        << printable(changed) << " vs " << printable(other);
                }
            }
        }
    }
}

TEST_P(DirtraverseCompare, AgreesWithTheModelWhereverTheSeparatorsAndNulsAre) {
    // The shared part of the differing component is 0 to 40 bytes long, with
    // a NUL (or '/') at every position of it or none; after the difference
    // the next '/' is at every distance or absent. This walks every branch of
    // the word- and block-wise searches on both sides of their sizes.
    for (std::size_t shared = 0; shared <= 40; ++shared) {
        for (std::size_t mark = 0; mark <= shared; ++mark) {
            for (char marker : {'\0', '/'}) {
                std::string component(shared, 'n');
                if (mark < shared) component[mark] = marker;
                const std::string prefix = "/dir/" + component;
                for (std::size_t tail = 0; tail <= 40; tail += 3) {
                    std::string rest(tail, 't');
                    for (std::size_t slash : {std::size_t{0}, tail / 2, tail}) {
                        std::string deeper = rest;
                        if (slash < deeper.size()) deeper[slash] = '/';
                        const std::string a = prefix + "a" + deeper;
                        for (const std::string& b : {prefix + "b" + rest, prefix + "b" + deeper, prefix + "/" + rest,
                                                     prefix + "/" + deeper, prefix}) {
                            ASSERT_EQ(compare(a, b), model_compare(a, b)) << printable(a) << " vs " << printable(b);
                            ASSERT_EQ(compare(b, a), model_compare(b, a)) << printable(b) << " vs " << printable(a);
                        }
                    }
                }
            }
        }
    }
}

// Pairs of real-tree shape for the decision after the difference: a shared
// prefix that puts the difference at every offset within a block, then a
// name of 0 to 70 bytes, then a '/' and more, or the value's end. The
// next '/' after the difference then lies in the block at the difference,
// in the value's last block, between the two, or nowhere.
std::vector<std::string> names_after_a_difference() {
    std::vector<std::string> values;
    for (std::size_t shift = 0; shift < 17; ++shift) {
        const std::string prefix = "/usr/share/" + std::string(shift, 'p') + "/";
        for (std::size_t name = 0; name <= 70; name += (name < 34 ? 1 : 6)) {
            for (const char* after : {"", "/", "/x", "/changelog.gz", "/a/b/c/d/e/f/g/h/i/j/k"}) {
                for (char first : {'a', 'b'}) {
                    values.push_back(prefix + first + std::string(name, 'n') + after);
                }
            }
        }
    }
    return values;
}

TEST_P(DirtraverseCompare, AgreesWithTheModelWhereverTheNextSeparatorIs) {
    const auto values = names_after_a_difference();
    // Each value against its neighbours: the same prefix, the other first
    // byte of the name, other name lengths and other ends.
    for (std::size_t i = 0; i < values.size(); ++i) {
        for (std::size_t j = i; j < values.size() && j < i + 24; ++j) {
            ASSERT_EQ(compare(values[i], values[j]), model_compare(values[i], values[j]))
                << printable(values[i]) << " vs " << printable(values[j]);
            ASSERT_EQ(compare(values[j], values[i]), model_compare(values[j], values[i]))
                << printable(values[j]) << " vs " << printable(values[i]);
        }
    }
}

TEST_P(DirtraverseCompare, ReadsNoByteOutsideEitherValue) {
    // Every value directly after an unreadable page and directly before
    // one: a load that starts before a value or ends after it faults.
    std::mt19937_64 rng(7);
    std::vector<std::string> values;
    const auto shaped = names_after_a_difference();
    for (std::size_t i = 0; i < shaped.size(); i += 3) values.push_back(shaped[i]);
    for (int i = 0; i < 1500; ++i) values.push_back(random_value(rng, i % 2 == 0 ? 20 : 70));
    for (std::size_t n = 0; n <= 40; ++n) values.push_back(std::string(n, 'a'));
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        for (const auto& [ga, gb] : {std::pair{quorvel_test::Guard::before, quorvel_test::Guard::after},
                                    std::pair{quorvel_test::Guard::after, quorvel_test::Guard::before}}) {
            const quorvel_test::GuardedValue a(values[i], ga), b(values[i + 1], gb);
            ASSERT_EQ(compare(a, b), model_compare(values[i], values[i + 1]))
                << printable(values[i]) << " vs " << printable(values[i + 1]);
        }
    }
}

TEST_P(DirtraverseCompare, ReadsNoByteOutsideValuesOfEveryLengthAroundABlock) {
    // Every pair of lengths from 0 to 72 (a word and one or two blocks of
    // every build, the shorter value exactly one block among them, and past
    // it), each
    // value against an unreadable page on one side. The values agree up to
    // the end of the shorter one or differ in its last byte, so that the
    // search runs the whole shorter value and the decision then looks at its
    // end: one byte read past it faults.
    std::vector<std::string> values;
    for (std::size_t n = 1; n <= 72; ++n) {
        std::string same(n, 'a');
        same[0] = '/';
        for (const char last : {'a', '/', 'b'}) {
            values.push_back(same);
            if (n > 1) values.back().back() = last;
        }
    }
    values.push_back("");
    std::vector<std::unique_ptr<quorvel_test::GuardedValue>> guarded;
    for (const std::string& v : values) {
        for (const auto guard : {quorvel_test::Guard::before, quorvel_test::Guard::after}) {
            guarded.push_back(std::make_unique<quorvel_test::GuardedValue>(v, guard));
        }
    }
    for (const auto& a : guarded) {
        const std::string_view va(reinterpret_cast<const char*>(a->data()), a->size());
        for (const auto& b : guarded) {
            const std::string_view vb(reinterpret_cast<const char*>(b->data()), b->size());
            ASSERT_EQ(compare(*a, *b), model_compare(va, vb)) << printable(va) << " vs " << printable(vb);
        }
    }
}

TEST_P(DirtraverseCompare, ANegativeLengthCountsAsAnEmptyValue) {
    // SQLite never passes one; the collation must not read it as a huge size.
    const char* some = "/a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q";
    const quorvel::Collation collation = GetParam().collation;
    EXPECT_EQ(collation(nullptr, -1, some, 0, ""), 0);
    EXPECT_EQ(collation(nullptr, -7, some, 2, "/a"), -1);
    EXPECT_EQ(collation(nullptr, 2, "/a", -1, some), 1);
    EXPECT_EQ(collation(nullptr, -1, some, -1, some), 0);
    EXPECT_EQ(collation(nullptr, 4, some, 2, "/b"), 1);
    EXPECT_EQ(collation(nullptr, 34, some, 33, some), 1);
}

}  // namespace
