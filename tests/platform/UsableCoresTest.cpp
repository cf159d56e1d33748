/*
 * Checks how many cores the process may use, worked out from its CPU affinity and the cgroup v2
 * quotas that hold for it. The table tests pass in an affinity and a reader that serves file
 * contents from a map, so the results do not depend on the machine. Two further tests cover the
 * parsing of a single quota line and the count for the running process.
 */
#include "platform/system/UsableCores.h"

#include <gtest/gtest.h>
#include <map>
#include <sched.h>

namespace {

using platform::UsableCores;

// The map holds file contents by path; a path that is not in it reads as a file that cannot be
// opened. An affinity of 0 stands for unknown.
struct CoresCase {
    const char* name;
    int affinity;
    std::map<std::string, std::string> files;
    int expected;
};

class UsableCoresCount : public ::testing::TestWithParam<CoresCase> {};

TEST_P(UsableCoresCount, FollowsAffinityAndTheTightestQuota) {
    const CoresCase& c = GetParam();
    const auto read = [&c](const std::string& path) -> std::optional<std::string> {
        const auto it = c.files.find(path);
        return it == c.files.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    EXPECT_EQ(UsableCores::count(c.affinity, read), c.expected);
}

const std::string kCgroup = "/proc/self/cgroup";
// A line "0::/box" in the process's cgroup file leads to the quota file at this root plus
// "/box/cpu.max", which holds quota and period, or "max" for no limit.
const std::string kRoot = "/sys/fs/cgroup";

// The result is the smallest of the affinity and the quotas from the process's group up to the
// root. For "/a/b/c" these are none, 8 and 3 cores, so 3 of 16 remain. Part cores round up: 150000
// of 100000 is 1.5 and counts as 2, and 0.01 still counts as 1. The v1 line is not followed,
// although a quota file lies at its path.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsableCoresCount,
    ::testing::Values(
        CoresCase{"AffinityAloneWithoutCgroupFiles", 6, {}, 6},
        CoresCase{"UnknownAffinityCountsOne", 0, {}, 1},
        CoresCase{"NoQuotaKeepsTheAffinity",
                  8,
                  {{kCgroup, "0::/user.slice\n"}, {kRoot + "/user.slice/cpu.max", "max 100000\n"}},
                  8},
        CoresCase{"QuotaOfTwoCores",
                  16,
                  {{kCgroup, "0::/docker/abc\n"}, {kRoot + "/docker/abc/cpu.max", "200000 100000\n"}},
                  2},
        CoresCase{"PartCoreQuotaRoundsUp",
                  16,
                  {{kCgroup, "0::/box\n"}, {kRoot + "/box/cpu.max", "150000 100000\n"}},
                  2},
        CoresCase{"TinyQuotaStillOneCore",
                  16,
                  {{kCgroup, "0::/box\n"}, {kRoot + "/box/cpu.max", "1000 100000\n"}},
                  1},
        CoresCase{"AncestorQuotaHoldsBelow",
                  16,
                  {{kCgroup, "0::/a/b/c\n"},
                   {kRoot + "/a/b/c/cpu.max", "max 100000\n"},
                   {kRoot + "/a/cpu.max", "300000 100000\n"},
                   {kRoot + "/a/b/cpu.max", "800000 100000\n"}},
                  3},
        CoresCase{"QuotaAboveAffinityKeepsTheAffinity",
                  2,
                  {{kCgroup, "0::/box\n"}, {kRoot + "/box/cpu.max", "800000 100000\n"}},
                  2},
        CoresCase{
            "RootCgroupQuotaCounts", 8, {{kCgroup, "0::/\n"}, {kRoot + "/cpu.max", "400000 100000\n"}}, 4},
        CoresCase{"CgroupV1LinesAreNotRead",
                  8,
                  {{kCgroup, "4:cpu,cpuacct:/box\n"}, {kRoot + "/box/cpu.max", "100000 100000\n"}},
                  8},
        CoresCase{
            "MalformedQuotaIgnored", 8, {{kCgroup, "0::/box\n"}, {kRoot + "/box/cpu.max", "lots 0\n"}}, 8}),
    [](const ::testing::TestParamInfo<CoresCase>& info) { return std::string(info.param.name); });

// No usable quota gives nullopt and not 0, so that a caller can tell "no limit" from a number of
// cores. A period of 0 must be caught before the division.
TEST(UsableCoresQuota, ReadsQuotaAndPeriod) {
    EXPECT_EQ(UsableCores::quotaCores("200000 100000"), 2);
    EXPECT_EQ(UsableCores::quotaCores("50000 100000"), 1);
    EXPECT_EQ(UsableCores::quotaCores("max 100000"), std::nullopt);
    EXPECT_EQ(UsableCores::quotaCores(""), std::nullopt);
    EXPECT_EQ(UsableCores::quotaCores("-5 100000"), std::nullopt);
    EXPECT_EQ(UsableCores::quotaCores("100000 0"), std::nullopt);
}

TEST(UsableCoresCount, TheProcessCountIsWithinItsAffinity) {
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    const int cores = UsableCores::count();
    EXPECT_GE(cores, 1);
    // An upper bound and not an equality, since a quota on the machine that runs the test may
    // lower the count further.
    EXPECT_LE(cores, CPU_COUNT(&set));
}

} // namespace
