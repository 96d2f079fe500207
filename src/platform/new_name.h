// New names for the tool's hidden files, made beside the output where a
// file system has no unnamed files. Platform-free: each platform makes the
// file under the name in its own way.
#ifndef QARVEL_PLATFORM_NEW_NAME_H_
#define QARVEL_PLATFORM_NEW_NAME_H_

#include <cstdint>
#include <functional>
#include <string>

namespace qarvel {

// What one attempt to create a file under a name came to.
enum class Creation { CREATED, NAME_TAKEN, FAILED };

// Calls `create` with hidden names of the form .qarvel-<process>-<serial>.tmp
// (`processId` the caller's, the serial new at each call), in turn, until
// one returns CREATED (true) or FAILED (false); false when 100 names in a
// row are taken.
bool createUnderNewName(uint64_t processId,
                        const std::function<Creation(const std::string& name)>& create);

}  // namespace qarvel

#endif  // QARVEL_PLATFORM_NEW_NAME_H_
