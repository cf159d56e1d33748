#pragma once
// How many cores this process may run on: the processors its affinity mask
// allows (taskset, a cgroup cpuset), lowered to the CPU quota of its cgroup
// v2 and every cgroup above it (a container's --cpus), as nproc counts them.
// Worker threads and codecs' own threads are sized from this, so memory
// follows what the process can use, not the machine.

#include <functional>
#include <optional>
#include <string>

namespace platform {

class UsableCores {
public:
    /// The contents of a file, or nothing when it cannot be read.
    using ReadFile = std::function<std::optional<std::string>(const std::string& path)>;

    /// The cores the calling process may use, at least 1. Worked out once
    /// per process.
    static int count();

    /// The count for `affinity` allowed processors (0: unknown, taken as 1)
    /// and the cgroup files `read` gives: "/proc/self/cgroup" for the
    /// process's cgroup, then "cpu.max" of it and its ancestors under
    /// "/sys/fs/cgroup".
    static int count(int affinity, const ReadFile& read);

    /// The cores a cgroup "cpu.max" line ("QUOTA PERIOD" in microseconds,
    /// or "max PERIOD") allows, rounded up; nothing without a quota or for
    /// a line that cannot be read.
    static std::optional<int> quotaCores(const std::string& cpuMax);
};

} // namespace platform
