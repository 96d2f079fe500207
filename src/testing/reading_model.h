// The reading rules as a plain model, and a file held in memory: what the
// tests and the fuzz targets check the fast reader against.
#ifndef QARVEL_TESTING_READING_MODEL_H_
#define QARVEL_TESTING_READING_MODEL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "reading/text_input.h"

namespace qarvel::testing {

// An input file that holds its bytes in memory.
class MemoryFile final : public RawInputFile {
 public:
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}
  int64_t readAt(uint64_t offset, char* buffer, size_t n) override;
  int64_t size() override { return static_cast<int64_t>(bytes_.size()); }

 private:
  std::string bytes_;
};

// One line as a line read stores it.
struct ModelLine {
  int64_t offset;    // where the read began
  std::string text;  // what it stored, the LF that ends the line included
  bool operator==(const ModelLine&) const = default;
};

// Reads whole lines of `bytes` from offset `*at` one byte at a time by the
// reading rules (CR dropped, LF ends a line, the data end at the first
// 0x1A), until `count` lines or the end of the data. Leaves `*at` after
// the last byte read.
std::vector<ModelLine> modelReadLines(const std::string& bytes, size_t* at,
                                      size_t count = SIZE_MAX);

// A line's text as `copy` gives it back, piece by piece, from `offset`.
std::string textAt(const HeldInput& copy, uint64_t offset);

}  // namespace qarvel::testing

#endif  // QARVEL_TESTING_READING_MODEL_H_
