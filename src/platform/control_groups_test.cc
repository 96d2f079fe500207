#include "platform/control_groups.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testing/test_files.h"

namespace qarvel {
namespace {

// A cgroup tree of our own, in a scratch folder.
class FakeGroups {
 public:
  // Writes `value` to the file `name` of the group folder `group`.
  void set(const std::string& group, const char* name, const std::string& value) {
    std::filesystem::create_directories(root() + group);
    std::ofstream(root() + group + "/" + name) << value << "\n";
  }
  std::string root() const { return dir_.path("groups"); }

 private:
  testing::TempDir dir_;
};

constexpr uint64_t kMiB = uint64_t{1} << 20;

TEST(ControlGroupRoomTest, TheSmallestRoomOfEveryLimitUpToTheRoot) {
  FakeGroups groups;
  // v2: the process's group has no limit, its parent 512 MiB with 100 used,
  // the root 1 GiB with 900 used.
  groups.set("/app/job", "memory.max", "max");
  groups.set("/app/job", "memory.current", std::to_string(50 * kMiB));
  groups.set("/app", "memory.max", std::to_string(512 * kMiB));
  groups.set("/app", "memory.current", std::to_string(100 * kMiB));
  groups.set("", "memory.max", std::to_string(1024 * kMiB));
  groups.set("", "memory.current", std::to_string(900 * kMiB));
  EXPECT_EQ(controlGroupRoom("0::/app/job\n", groups.root()), 124 * kMiB);
  // A group past its limit has no room; one whose folder is not there
  // (another namespace's path) is read from the levels that are.
  EXPECT_EQ(controlGroupRoom("0::/app/gone/deeper\n", groups.root()), 124 * kMiB);
  groups.set("/app", "memory.current", std::to_string(600 * kMiB));
  EXPECT_EQ(controlGroupRoom("0::/app/job", groups.root()), 0u);

  // v1's memory controller, beside other controllers; its "no limit".
  FakeGroups v1;
  v1.set("/memory/box", "memory.limit_in_bytes", std::to_string(256 * kMiB));
  v1.set("/memory/box", "memory.usage_in_bytes", std::to_string(56 * kMiB));
  v1.set("/memory", "memory.limit_in_bytes", "9223372036854771712");
  v1.set("/memory", "memory.usage_in_bytes", std::to_string(3000 * kMiB));
  EXPECT_EQ(controlGroupRoom("5:cpu,cpuacct:/box\n4:memory:/box\n0::/\n", v1.root()),
            200 * kMiB);
  EXPECT_EQ(controlGroupRoom("4:memory:/\n", v1.root()), std::nullopt);
}

TEST(ControlGroupRoomTest, NoLimitOrNothingReadableIsNone) {
  FakeGroups groups;
  groups.set("/a", "memory.max", "max");
  EXPECT_EQ(controlGroupRoom("0::/a\n", groups.root()), std::nullopt);
  EXPECT_EQ(controlGroupRoom("", groups.root()), std::nullopt);
  EXPECT_EQ(controlGroupRoom("garbage\n1:name=systemd:/\n0::relative\n", groups.root()),
            std::nullopt);
  EXPECT_EQ(controlGroupRoom("0::/a\n", groups.root() + "/nowhere"), std::nullopt);
}

}  // namespace
}  // namespace qarvel
