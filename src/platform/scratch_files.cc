/*
 * Makes scratch files through one factory shared process-wide.
 */
#include <new>

#include "platform/platform.h"

namespace qarvel {

std::unique_ptr<ScratchFile> ScratchFiles::make() {
  // Null, not std::bad_alloc, when the object cannot be allocated.
  return std::unique_ptr<ScratchFile>(new (std::nothrow) TemporaryFile());
}

ScratchFiles& temporaryFiles() {
  static ScratchFiles files;
  return files;
}

}  // namespace qarvel
