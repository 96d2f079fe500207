// An output that keeps what is written, for tests.
#ifndef QARVEL_TESTING_MEMORY_OUTPUT_H_
#define QARVEL_TESTING_MEMORY_OUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace qarvel::testing {

// Collects the bytes written, and each write apart; with `failAt` >= 0,
// fails that write (counting from 0) and keeps nothing of it; with
// `failPast`, fails the write that would take the bytes past that many.
class MemoryOutput final : public OutputFile {
 public:
  explicit MemoryOutput(int failAt = -1, size_t failPast = SIZE_MAX)
      : failAt_(failAt), failPast_(failPast) {}

  bool write(const char* data, size_t n) override {
    if (writeCount_++ == failAt_ || n > failPast_ - bytes.size()) return false;
    bytes.append(data, n);
    writes.emplace_back(data, n);
    return true;
  }

  std::string bytes;
  std::vector<std::string> writes;

 private:
  int failAt_;
  size_t failPast_;
  int writeCount_ = 0;
};

}  // namespace qarvel::testing

#endif  // QARVEL_TESTING_MEMORY_OUTPUT_H_
