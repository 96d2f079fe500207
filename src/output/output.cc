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

// Gathers the output in a large buffer, so the file sees few, large writes.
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
  static constexpr size_t kSize = size_t{1} << 18;
  static char buffer_[kSize];
  OutputFile& out_;
  size_t used_ = 0;
};

char LineWriter::buffer_[LineWriter::kSize];

}  // namespace

int32_t writeSortedOutput(TextInput& in, OutputFile& out) {
  LineWriter writer(out);
  if (!writer.PutLine(TitleLine)) return ERR_OUTPUT_WRITE;
  char readBack[kLineBufferSize];
  // The records, and their lines in the input, are met in sorted order,
  // scattered over memory: ask for each record some lines ahead, and for
  // its line once the record has arrived, so that neither keeps the copy
  // waiting.
  constexpr int32_t kRecordAhead = 16;
  constexpr int32_t kLineAhead = 8;
  for (int32_t i = 0; i < recordCount; ++i) {
    if (i + kRecordAhead < recordCount) {
      __builtin_prefetch(&RecordTable[RecordOrder[i + kRecordAhead]]);
    }
    if (i + kLineAhead < recordCount) {
      in.Prefetch(RecordTable[RecordOrder[i + kLineAhead]].lineOffset);
    }
    const LineRecord& record = RecordTable[RecordOrder[i]];
    std::string_view text;
    if (!in.ReadTextAt(record.lineOffset, record.lineLength, readBack,
                       &text)) {
      return ERR_COPY_READ;
    }
    if (!writer.PutLine(text)) return ERR_OUTPUT_WRITE;
  }
  return writer.Flush() ? 0 : ERR_OUTPUT_WRITE;
}

}  // namespace qarvel
