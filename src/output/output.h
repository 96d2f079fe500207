// The output steps: refusing an existing output path, and writing the
// title line and the sorted lines.
#ifndef QARVEL_OUTPUT_OUTPUT_H_
#define QARVEL_OUTPUT_OUTPUT_H_

#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/platform.h"
#include "reading/text_input.h"
#include "progress/progress.h"
#include "records/records.h"
#include "status/status.h"

namespace qarvel {

// Gathers what is written to `out` in a buffer of kSize bytes, so the file
// sees few, large writes.
template <size_t kSize>
class BasicLineWriter {
 public:
  explicit BasicLineWriter(OutputFile& out) : out_(out) {}
  BasicLineWriter(const BasicLineWriter&) = delete;
  BasicLineWriter& operator=(const BasicLineWriter&) = delete;

  // Appends `text`, of any length. False when a write failed.
  bool put(std::string_view text) {
    if (text.size() > kSize - used_) {
      if (!flush()) return false;
      // Longer than the buffer: written as it is.
      if (text.size() > kSize) return out_.write(text.data(), text.size());
    }
    copyIn(text);
    return true;
  }

  // Appends CR LF, which ends every line written. False when a write
  // failed.
  bool endLine() { return put("\r\n"); }

  // Appends `text` and CR LF. False when a write failed.
  bool putLine(std::string_view text) {
    if (text.size() + 2 > kSize - used_) return put(text) && endLine();
    copyIn(text);
    buffer_[used_++] = '\r';
    buffer_[used_++] = '\n';
    return true;
  }

  // Writes what the buffer holds. False when a write failed.
  bool flush() {
    if (used_ == 0) return true;
    const bool ok = out_.write(buffer_, used_);
    used_ = 0;
    return ok;
  }

 private:
  // Appends `text` to the buffer, which has room for it. An empty view
  // may point nowhere, and memcpy takes no null pointer even for no bytes.
  void copyIn(std::string_view text) {
    if (text.empty()) return;
    std::memcpy(buffer_ + used_, text.data(), text.size());
    used_ += text.size();
  }

  OutputFile& out_;
  size_t used_ = 0;
  char buffer_[kSize];
};

// The usual writer: a buffer no larger than this, as each of its pages
// costs a fault when first written.
using LineWriter = BasicLineWriter<size_t{64} << 10>;

// Returns 0 when nothing exists at `path`, else ERR_OUTPUT_EXISTS. Creates,
// opens and changes nothing.
Status checkOutputAbsent(const char* path);

// Writes `title`, then the text of the record of each of the sorted
// `records` in turn (read back from the copy `in` at its offset, a record
// that spans lines as `dialect` reads it), each followed by CR LF. Returns
// 0; ERR_OUTPUT_WRITE when a write fails; ERR_LOAD_MEMORY when a record
// that spans lines cannot be read back for want of memory. Opens and
// closes nothing; on a failure the output holds a part of the records.
// Reports how far it is to `progress`.
Status writeSortedOutput(std::string_view title, const RecordTable& records, HeldInput& in,
                         const Dialect& dialect, OutputFile& out, Progress& progress);

}  // namespace qarvel

#endif  // QARVEL_OUTPUT_OUTPUT_H_
