// A copy of a value placed directly after or directly before a page that
// cannot be read, so that a compare reading even one byte outside the value
// faults at once, in every build (not only under AddressSanitizer, and
// however the read is done: a wide load that starts before the value is
// the fault this catches best).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quorvel_test {

enum class Guard { before, after };  // where the unreadable page lies

class GuardedValue {
public:
    GuardedValue(std::string_view value, Guard guard) : size_(value.size()) {
        page_ = page_size();
        span_ = ((value.size() + page_ - 1) / page_ + 2) * page_;  // a guard page at each end
        base_ = map(span_);
        protect(base_, page_);
        protect(base_ + span_ - page_, page_);
        data_ = guard == Guard::before ? base_ + page_ : base_ + span_ - page_ - value.size();
        if (!value.empty()) std::memcpy(data_, value.data(), value.size());
    }
    GuardedValue(const GuardedValue&) = delete;
    GuardedValue& operator=(const GuardedValue&) = delete;
    ~GuardedValue() { unmap(base_, span_); }

    const unsigned char* data() const { return size_ == 0 ? nullptr : data_; }
    std::size_t size() const { return size_; }

private:
#if defined(_WIN32)
    static std::size_t page_size() {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return info.dwPageSize;
    }
    static unsigned char* map(std::size_t n) {
        void* p = VirtualAlloc(nullptr, n, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (p == nullptr) std::abort();
        return static_cast<unsigned char*>(p);
    }
    static void protect(unsigned char* p, std::size_t n) {
        DWORD old;
        if (!VirtualProtect(p, n, PAGE_NOACCESS, &old)) std::abort();
    }
    static void unmap(unsigned char* p, std::size_t) { VirtualFree(p, 0, MEM_RELEASE); }
#else
    static std::size_t page_size() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }
    static unsigned char* map(std::size_t n) {
        void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) std::abort();
        return static_cast<unsigned char*>(p);
    }
    static void protect(unsigned char* p, std::size_t n) {
        if (mprotect(p, n, PROT_NONE) != 0) std::abort();
    }
    static void unmap(unsigned char* p, std::size_t n) { munmap(p, n); }
#endif

    std::size_t size_;
    std::size_t page_ = 0;
    std::size_t span_ = 0;
    unsigned char* base_ = nullptr;
    unsigned char* data_ = nullptr;
};

}  // namespace quorvel_test
