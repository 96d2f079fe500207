#include "platform/control_groups.h"

#include <algorithm>
#include <cstdio>

namespace qarvel {

namespace {

// A limit this high or higher is no limit: v1 writes "no limit" as the
// largest multiple of the page size below 2^63.
constexpr uint64_t kNoLimit = uint64_t{1} << 62;

// The number that the file at `path` holds; none where it cannot be read
// or holds no number ("max", v2's "no limit", among them).
std::optional<uint64_t> numberIn(const std::string& path) {
  FILE* in = std::fopen(path.c_str(), "re");
  if (in == nullptr) return std::nullopt;
  unsigned long long value = 0;
  const bool read = std::fscanf(in, "%llu", &value) == 1;
  std::fclose(in);
  if (!read) return std::nullopt;
  return static_cast<uint64_t>(value);
}

// The room in the groups from `folder` + `path` up to `folder`, where each
// level's limit and usage are the files `limitName` and `usageName`.
std::optional<uint64_t> roomUpFrom(const std::string& folder, std::string path,
                                   const char* limitName, const char* usageName) {
  std::optional<uint64_t> room;
  for (;;) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::string group = folder + (path == "/" ? "" : path) + "/";
    const std::optional<uint64_t> limit = numberIn(group + limitName);
    if (limit && *limit < kNoLimit) {
      const uint64_t used = numberIn(group + usageName).value_or(0);
      const uint64_t here = *limit > used ? *limit - used : 0;
      room = room ? std::min(*room, here) : here;
    }
    if (path.empty() || path == "/") return room;
    const size_t slash = path.rfind('/');
    path = slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
  }
}

// Whether the controllers field of a v1 line ("cpu,memory") names memory.
bool namesMemory(std::string_view controllers) {
  while (!controllers.empty()) {
    const size_t comma = controllers.find(',');
    if (controllers.substr(0, comma) == "memory") return true;
    if (comma == std::string_view::npos) return false;
    controllers.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

std::optional<uint64_t> controlGroupRoom(std::string_view membership, const std::string& root) {
  std::optional<uint64_t> room;
  auto take = [&](std::optional<uint64_t> more) {
    if (more) room = room ? std::min(*room, *more) : *more;
  };
  // Lines "id:controllers:path"; v2's is "0::path".
  while (!membership.empty()) {
    const size_t newline = membership.find('\n');
    const std::string_view line = membership.substr(0, newline);
    membership.remove_prefix(newline == std::string_view::npos ? membership.size() : newline + 1);
    const size_t first = line.find(':');
    const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view id = line.substr(0, first);
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const std::string path(line.substr(second + 1));
    if (path.empty() || path[0] != '/') continue;
    if (id == "0" && controllers.empty()) {
      take(roomUpFrom(root, path, "memory.max", "memory.current"));
      // A hybrid system mounts v2 beside v1.
      take(roomUpFrom(root + "/unified", path, "memory.max", "memory.current"));
    } else if (namesMemory(controllers)) {
      take(roomUpFrom(root + "/memory", path, "memory.limit_in_bytes", "memory.usage_in_bytes"));
    }
  }
  return room;
}

}  // namespace qarvel
