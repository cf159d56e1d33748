/*
 * Starts from the processors in the affinity mask and lowers that number to the smallest CPU quota
 * met between the process's cgroup and the root. The counting overload gets its file access as a
 * parameter, so the walk works on whatever contents it is given; the overload without arguments
 * supplies the real mask and files and keeps the answer.
 */
#include "platform/system/UsableCores.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <string_view>

namespace platform {

namespace {

std::optional<std::string> readSmallFile(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives 0 when the mask cannot be read, which count() raises to 1.
int affinityCount() {
    // Masks beyond the fixed cpu_set_t (machines of more than 1024
    // processors) need a dynamically sized one.
    for (int cpus = CPU_SETSIZE; cpus <= (1 << 16); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(static_cast<std::size_t>(cpus));
        if (!set)
            return 0;
        const std::size_t size = CPU_ALLOC_SIZE(static_cast<std::size_t>(cpus));
        CPU_ZERO_S(size, set);
        const bool ok = ::sched_getaffinity(0, size, set) == 0;
        const int n = ok ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (ok)
            return n;
        // EINVAL is how the kernel reports a set smaller than its own mask, so only that error is
        // worth a larger try.
        if (errno != EINVAL)
            return 0;
    }
    return 0;
}

// The cgroup v2 path of the process: the "0::PATH" line.
std::optional<std::string> unifiedCgroup(const std::string& cgroups) {
    std::istringstream lines(cgroups);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("0::"))
            return line.substr(3);
    return std::nullopt;
}

// The whole text must be a number: "100x" fails because parsing stops before its end.
bool parseNumber(std::string_view text, long long& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

// "150000 100000" gives (150000 + 99999) / 100000 = 2. The result is capped at 1 << 20 before it
// is narrowed to int.
std::optional<int> UsableCores::quotaCores(const std::string& cpuMax) {
    std::istringstream words(cpuMax);
    std::string quota, period;
    if (!(words >> quota >> period) || quota == "max")
        return std::nullopt;
    long long q = 0;
    long long p = 0;
    if (!parseNumber(quota, q) || !parseNumber(period, p) || q <= 0 || p <= 0)
        return std::nullopt;
    // Rounded up: a quota of 1.5 cores keeps two threads busy most of the time.
    return static_cast<int>(std::min<long long>((q + p - 1) / p, 1 << 20));
}

int UsableCores::count(int affinity, const ReadFile& read) {
    int cores = std::max(affinity, 1);
    const auto cgroups = read("/proc/self/cgroup");
    const auto path = cgroups ? unifiedCgroup(*cgroups) : std::nullopt;
    if (!path)
        return cores;
    // A quota anywhere up the tree holds for everything below it.
    std::string dir = *path;
    for (;;) {
        // For "/a/b" the loop reads cpu.max of /a/b, then /a, then the root, whose empty prefix
        // ends it.
        const std::string prefix = dir == "/" || dir.empty() ? std::string() : dir;
        if (const auto line = read("/sys/fs/cgroup" + prefix + "/cpu.max"))
            if (const auto quota = quotaCores(*line))
                cores = std::min(cores, std::max(*quota, 1));
        if (prefix.empty())
            break;
        const auto slash = dir.find_last_of('/');
        dir = slash == 0 || slash == std::string::npos ? "/" : dir.substr(0, slash);
    }
    return cores;
}

// The static is filled on the first call, so a quota changed later goes unnoticed.
int UsableCores::count() {
    static const int cores = count(affinityCount(), readSmallFile);
    return cores;
}

} // namespace platform
