// Deterministic sets of paths for tests and benchmarks.
//
// realistic_paths(n, seed): n distinct paths from a generated tree of home
// folders, projects, nested directories and files (names of 3 to 20 bytes,
// files with extensions, depth 1 to 12, about 90 bytes a path on average),
// directories included, shuffled.
//
// adversarial_paths(n, seed): deep paths of tiny components, long shared
// prefixes, runs of empty components, trailing separators, NUL bytes and
// bytes >= 0x80.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace quorvel_test {

namespace detail {

inline std::string random_name(std::mt19937_64& rng, std::size_t min_len, std::size_t max_len) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
    std::uniform_int_distribution<std::size_t> length(min_len, max_len);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string s(length(rng), 'a');
    for (char& c : s) c = letters[pick(rng)];
    return s;
}

inline std::size_t depth_of(const std::string& path) {
    return static_cast<std::size_t>(std::count(path.begin(), path.end(), '/'));
}

}  // namespace detail

inline std::vector<std::string> realistic_paths(std::size_t n, std::uint64_t seed = 1) {
    static const char* const extensions[] = {".txt", ".cpp", ".hpp", ".md", ".json", ".png",
                                             ".tar.gz", ".log", ".py", ".html", ""};
    std::mt19937_64 rng(seed);
    std::vector<std::string> paths;
    std::unordered_set<std::string> seen;
    std::vector<std::string> dirs;
    auto add = [&](std::string p) {
        if (seen.insert(p).second) paths.push_back(std::move(p));
    };
    const std::size_t users = n / 5000 + 2;
    for (std::size_t u = 0; u < users; ++u) {
        std::string home = "/home/" + detail::random_name(rng, 3, 12);
        add(home);
        dirs.push_back(home);
        const std::string projects = home + "/projects";
        add(projects);
        for (int p = 0; p < 3; ++p) {
            std::string project = projects + "/" + detail::random_name(rng, 3, 16);
            add(project);
            dirs.push_back(project);
        }
    }
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::uniform_int_distribution<std::size_t> ext(0, std::size(extensions) - 1);
    while (paths.size() < n) {
        // Mostly recent directories, so that siblings share long prefixes.
        const std::size_t span = std::min<std::size_t>(dirs.size(), 64);
        std::uniform_int_distribution<std::size_t> recent(dirs.size() - span, dirs.size() - 1);
        std::uniform_int_distribution<std::size_t> any(0, dirs.size() - 1);
        const std::string& dir = dirs[chance(rng) < 0.8 ? recent(rng) : any(rng)];
        const std::size_t depth = detail::depth_of(dir);
        if (depth < 11 && chance(rng) < 0.18) {
            std::string sub = dir + "/" + detail::random_name(rng, 3, 14);
            add(sub);
            dirs.push_back(std::move(sub));
        } else {
            add(dir + "/" + detail::random_name(rng, 3, 16) + extensions[ext(rng)]);
        }
    }
    std::shuffle(paths.begin(), paths.end(), rng);
    return paths;
}

inline std::vector<std::string> adversarial_paths(std::size_t n, std::uint64_t seed = 2) {
    std::mt19937_64 rng(seed);
    std::vector<std::string> paths;
    std::unordered_set<std::string> seen;
    const std::string long_prefix = "/" + std::string(200, 'p') + "/" + std::string(150, 'q');
    std::uniform_int_distribution<int> kind(0, 5);
    std::uniform_int_distribution<int> small(1, 40);
    static const char odd[] = {'/', 'a', '\0', '\x80', '\xff', 'A'};
    std::uniform_int_distribution<std::size_t> pick_odd(0, sizeof odd - 1);
    while (paths.size() < n) {
        std::string p;
        switch (kind(rng)) {
            case 0:  // deep paths of one-byte components
                for (int i = small(rng) * 5; i > 0; --i) {
                    p += '/';
                    p += static_cast<char>('a' + i % 3);
                }
                break;
            case 1:  // long shared prefix, difference at the end
                p = long_prefix + "/" + detail::random_name(rng, 3, 20);
                break;
            case 2:  // runs of empty components
                p.assign(static_cast<std::size_t>(small(rng)), '/');
                p += detail::random_name(rng, 1, 4);
                p.append(static_cast<std::size_t>(small(rng) % 5), '/');
                break;
            case 3:  // long shared prefix with the difference in a directory
                p = long_prefix.substr(0, static_cast<std::size_t>(small(rng)) * 8) + "/x/" +
                    detail::random_name(rng, 1, 3);
                break;
            case 4:  // odd bytes
                p = "/";
                for (int i = small(rng); i > 0; --i) p += odd[pick_odd(rng)];
                break;
            default:  // trailing separators
                p = "/" + detail::random_name(rng, 1, 6) + "/" + detail::random_name(rng, 1, 6) + "/";
        }
        if (seen.insert(p).second) paths.push_back(std::move(p));
    }
    std::shuffle(paths.begin(), paths.end(), rng);
    return paths;
}

}  // namespace quorvel_test
