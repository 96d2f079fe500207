// The memory limits of Linux control groups, as the kernel shows them in
// its cgroup file systems (v2, and v1's memory controller). Read by
// memoryFacts on Linux; separate so that tests can point it at a tree of
// their own.
#ifndef QARVEL_PLATFORM_CONTROL_GROUPS_H_
#define QARVEL_PLATFORM_CONTROL_GROUPS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qarvel {

// What the control groups that `membership` lists (the text of
// /proc/self/cgroup) let their processes take beyond what they hold now:
// for each memory limit from the process's group up to the root of its
// hierarchy (v2: memory.max less memory.current; v1: memory.limit_in_bytes
// less memory.usage_in_bytes), the smallest. `root` is where the
// hierarchies are mounted (/sys/fs/cgroup, v1's memory controller in its
// "memory" folder). None where no limit applies or none can be read; 0
// where a group is at its limit already.
std::optional<uint64_t> controlGroupRoom(std::string_view membership, const std::string& root);

}  // namespace qarvel

#endif  // QARVEL_PLATFORM_CONTROL_GROUPS_H_
