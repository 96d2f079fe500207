#include "output/output.h"

#include <cstring>
#include <string_view>

#include "keys/keys.h"
#include "main/status.h"
#include "order/order.h"
#include "records/records.h"

namespace qarvel {

int32_t checkOutputAbsent(const char* path) {
  return PathExists(path) ? ERR_OUTPUT_EXISTS : 0;
}

namespace {

// Gathers the output in a buffer, so the file sees few, large writes; no
// larger than that, as each of its pages costs a fault when first written.
class LineWriter {
 public:
  explicit LineWriter(OutputFile& out) : out_(out) {}

  // Appends `text` (shorter than the buffer; a title line is at most 4999
  // bytes) and CR LF. False when a write failed.
  bool PutLine(std::string_view text) {
    if (text.size() + 2 > kSize - used_ && !Flush()) return false;
    std::memcpy(buffer_ + used_, text.data(), text.size());
    used_ += text.size();
    buffer_[used_++] = '\r';
    buffer_[used_++] = '\n';
    return true;
  }

  bool Flush() {
    bool ok = out_.Write(buffer_, used_);
    used_ = 0;
    return ok;
  }

 private:
  static constexpr size_t kSize = size_t{64} << 10;
  static char buffer_[kSize];
  OutputFile& out_;
  size_t used_ = 0;
};

char LineWriter::buffer_[LineWriter::kSize];

}  // namespace

int32_t writeSortedOutput(ReadBack& in, OutputFile& out) {
  LineWriter writer(out);
  if (!writer.PutLine(TitleLine)) return ERR_OUTPUT_WRITE;
  char readBack[kLineBufferSize];
  // The lines are scattered over the input: ask for each a few lines ahead.
  constexpr int32_t kAhead = 8;
  for (int32_t i = 0; i < recordCount; ++i) {
    if (i + kAhead < recordCount) in.Prefetch(SortEntries[i + kAhead].lineOffset);
    const SortEntry& entry = SortEntries[i];
    std::string_view text;
    if (!in.ReadTextAt(entry.lineOffset, static_cast<int>(entry.lineLength),
                       readBack, &text)) {
      return ERR_COPY_READ;
    }
    if (!writer.PutLine(text)) return ERR_OUTPUT_WRITE;
  }
  return writer.Flush() ? 0 : ERR_OUTPUT_WRITE;
}

}  // namespace qarvel
