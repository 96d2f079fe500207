/*
 * Retries the caller's file creation under fresh names; only the callback touches the file system.
 */
#include "platform/new_name.h"

#include <atomic>

namespace qarvel {

bool createUnderNewName(uint64_t processId,
                        const std::function<Creation(const std::string& name)>& create) {
  // Atomic and shared by all calls, so concurrent threads draw different serials until it wraps.
  static std::atomic<unsigned> serial{0};
  const std::string prefix = ".qarvel-" + std::to_string(processId) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    switch (create(prefix + std::to_string(serial++) + ".tmp")) {
      case Creation::CREATED: return true;
      case Creation::FAILED: return false;
      // Leaves only the switch; the loop tries the next serial.
      case Creation::NAME_TAKEN: break;
    }
  }
  return false;
}

}  // namespace qarvel
