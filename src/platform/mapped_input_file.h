// A file read through a read-only view of its whole content in memory.
#ifndef QARVEL_PLATFORM_MAPPED_INPUT_FILE_H_
#define QARVEL_PLATFORM_MAPPED_INPUT_FILE_H_

#include "platform/platform.h"

namespace qarvel {

// ReadAt hands out slices of the view and copies nothing. The platform's
// subclass owns the view and releases it.
class MappedInputFile : public RawInputFile {
 public:
  MappedInputFile(const char* base, size_t size) : base_(base), size_(size) {}

  bool ReadAt(uint64_t offset, size_t n, char*,
              std::string_view* result) final {
    if (offset >= size_) {
      *result = {};
    } else {
      size_t available = size_ - static_cast<size_t>(offset);
      *result = std::string_view(base_ + offset, n < available ? n : available);
    }
    return true;
  }

  void Prefetch(uint64_t offset) final {
    if (offset < size_) __builtin_prefetch(base_ + offset);
  }

 protected:
  const char* base_;
  size_t size_;
};

}  // namespace qarvel

#endif  // QARVEL_PLATFORM_MAPPED_INPUT_FILE_H_
