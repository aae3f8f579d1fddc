// Each build's scanning primitives against their contracts, with exact
// answers (byte_scan_contract.hpp), for every build of the
// compare that this CPU runs.
#include "order/compare_builds.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel_test {

#define QUORVEL_DECLARE_SCAN_CHECK(name, cpu_check) std::vector<std::string> byte_scan_failures_##name();
QUORVEL_COMPARE_BUILDS(QUORVEL_DECLARE_SCAN_CHECK)
#undef QUORVEL_DECLARE_SCAN_CHECK

namespace {

struct ScanBuild {
    const char* name;
    std::vector<std::string> (*failures)();
};

void PrintTo(const ScanBuild& build, std::ostream* out) { *out << build.name; }

// The builds of compare_builds.hpp that this CPU runs, with their checks
// (one unit each, written from the same table of builds).
std::vector<ScanBuild> scan_builds_to_test() {
    const ScanBuild all[] = {
#define QUORVEL_SCAN_CHECK_ENTRY(name, cpu_check) {#name, byte_scan_failures_##name},
        QUORVEL_COMPARE_BUILDS(QUORVEL_SCAN_CHECK_ENTRY)
#undef QUORVEL_SCAN_CHECK_ENTRY
    };
    std::vector<ScanBuild> builds;
    for (const quorvel::CompareBuild& build : quorvel::kCompareBuilds) {
        if (!build.runs_here()) continue;
        for (const ScanBuild& scan : all) {
            if (std::string(scan.name) == build.name) builds.push_back(scan);
        }
    }
    return builds;
}

class ByteScan : public testing::TestWithParam<ScanBuild> {};

INSTANTIATE_TEST_SUITE_P(EveryBuild, ByteScan, testing::ValuesIn(scan_builds_to_test()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ByteScan, PrimitivesMeetTheirContracts) {
    for (const std::string& failure : GetParam().failures()) ADD_FAILURE() << failure;
}

// Whether the AVX2 build may run, from cpuid's and xgetbv's answers: the
// CPU's AVX and AVX2 bits, the operating system's OSXSAVE, and both the SSE
// and the AVX state in XCR0, or it falls back to SSE2; and whether XCR0 is
// read at all, which only OSXSAVE allows (xgetbv is an invalid instruction
// without it: the process that loads the module would die).
TEST(CpuCheck, Avx2NeedsTheCpuBitAndTheSavedRegisters) {
    constexpr std::uint32_t xsave = 1u << 26, osxsave = 1u << 27, avx = 1u << 28, avx2 = 1u << 5;
    struct Case {
        std::uint32_t leaf1_ecx, leaf7_ebx;
        std::uint64_t xcr0;
        bool usable;
        const char* what;
    };
    const Case cases[] = {
        {osxsave | avx, avx2, 0x7, true, "x87, SSE and AVX state saved"},
        {osxsave | avx | xsave | 0x1, avx2 | 0x8, 0x2e7, true, "other bits set too"},
        {avx, avx2, 0x7, false, "no OSXSAVE: xgetbv's answer does not count"},
        {osxsave | avx, 0, 0x7, false, "no AVX2 on the CPU"},
        {osxsave | avx, avx2, 0x3, false, "the upper halves of the registers not saved"},
        {osxsave | avx, avx2, 0x5, false, "the SSE state not saved"},
        {osxsave | avx, 1u << 4, 0x7, false, "a neighbouring bit of leaf 7"},
        {xsave | avx, avx2, 0x7, false, "XSAVE without OSXSAVE"},
        {xsave, avx2, 0x7, false, "XSAVE alone"},
        {osxsave, avx2, 0x7, false, "AVX masked (a hypervisor's), AVX2 reported"},
        {osxsave | xsave, avx2, 0x7, false, "AVX masked, XSAVE and OSXSAVE set"},
    };
    for (const Case& c : cases) {
        int reads = 0;
        const auto read_xcr0 = [&]() noexcept {
            ++reads;
            return c.xcr0;
        };
        EXPECT_EQ(quorvel::avx2_usable(c.leaf1_ecx, c.leaf7_ebx, read_xcr0), c.usable) << c.what;
        if ((c.leaf1_ecx & osxsave) == 0) EXPECT_EQ(reads, 0) << c.what << ": XCR0 read without OSXSAVE";
    }
}

// Whether the NEON build may run on 32-bit ARM Linux, from AT_HWCAP: the
// NEON bit alone decides, whatever else is set, and the bits around it
// (VFPv3 13, VFPv3-D16 14... and 11, CRUNCH) do not stand in for it. The
// words are those Linux reports for real CPUs, as qemu-user does for its
// models (linux-user's get_elf_hwcap).
TEST(CpuCheck, NeonNeedsTheHwcapBit) {
    constexpr unsigned long swp = 1ul << 0, half = 1ul << 1, thumb = 1ul << 2, fastmult = 1ul << 4,
                            vfp = 1ul << 6, edsp = 1ul << 7, crunch = 1ul << 11, neon = 1ul << 12,
                            vfpv3 = 1ul << 13, vfpv3d16 = 1ul << 14, tls = 1ul << 15, vfpv4 = 1ul << 16,
                            idiva = 1ul << 17, idivt = 1ul << 18, vfpd32 = 1ul << 19, lpae = 1ul << 20;
    constexpr unsigned long common = swp | half | thumb | fastmult | vfp | edsp | tls;
    struct Case {
        unsigned long hwcap;
        bool usable;
        const char* what;
    };
    const Case cases[] = {
        {common | neon | vfpv3 | vfpv4 | idiva | idivt | vfpd32 | lpae, true, "a Cortex-A15 or A7 (Raspberry Pi 2)"},
        {common | neon | vfpv3 | vfpd32, true, "a Cortex-A8 or A9 with NEON"},
        {neon, true, "the NEON bit alone"},
        {~0ul, true, "every bit"},
        {common | vfpv3 | vfpv3d16, false, "VFPv3-D16 without NEON (a Tegra 2, the armhf baseline)"},
        {0x1fb8d7, true, "qemu-user's cortex-a15 (the suite's CPU)"},
        {0x1fa8d7, false, "qemu-user's cortex-a15,neon=off"},
        {common | vfp, false, "ARMv6 with VFPv2 (a Raspberry Pi 1)"},
        {~neon, false, "every bit but NEON"},
        {crunch | vfpv3, false, "the bits beside NEON's"},
        {0, false, "nothing"},
    };
    for (const Case& c : cases) EXPECT_EQ(quorvel::neon_usable(c.hwcap), c.usable) << c.what;
    static_assert(quorvel::kHwcapNeon == neon);
}

}  // namespace
}  // namespace quorvel_test
