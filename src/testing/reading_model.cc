/*
 * Serves bytes from memory at any offset, and yields line text for comparison in two ways: read
 * byte by byte, or joined from a HeldInput's pieces.
 */
#include "testing/reading_model.h"

#include <algorithm>
#include <cstring>

namespace qarvel::testing {

int64_t MemoryFile::readAt(uint64_t offset, char* buffer, size_t n) {
  if (offset >= bytes_.size()) return 0;
  size_t got = std::min(n, bytes_.size() - static_cast<size_t>(offset));
  std::memcpy(buffer, bytes_.data() + offset, got);
  return static_cast<int64_t>(got);
}

std::vector<ModelLine> modelReadLines(const std::string& bytes, size_t* at, size_t count) {
  std::vector<ModelLine> lines;
  // Without a 0x1A, find gives npos, the largest size_t, so min picks the size.
  const size_t end = std::min(bytes.find('\x1a'), bytes.size());
  while (lines.size() < count) {
    ModelLine line{static_cast<int64_t>(*at), ""};
    while (*at < end) {
      char c = bytes[(*at)++];
      if (c == '\r') continue;
      line.text += c;
      if (c == '\n') break;
    }
    // A blank line still holds its LF, so empty text means the data ended, perhaps after CRs
    // alone.
    if (line.text.empty()) break;
    lines.push_back(line);
  }
  return lines;
}

std::string textAt(const HeldInput& copy, uint64_t offset) {
  std::string text;
  do {
    text += copy.textPiece(&offset);
  } while (offset != HeldInput::kTextEnd);
  return text;
}

}  // namespace qarvel::testing
