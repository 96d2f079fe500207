// Text files in UTF-16, as spreadsheets save "Unicode Text": read in their
// UTF-8 form, so that the reading rules, the keys and the sort serve them
// as they are, and written back in UTF-16 of the same byte order
// (output/utf16_output.h). Every
// code unit is kept: one of a surrogate pair that stands alone takes the
// generalised form of UTF-8 that encodes a surrogate like any other code
// point (WTF-8), so that every sequence of code units comes back
// unchanged.
#ifndef QARVEL_READING_UTF16_H_
#define QARVEL_READING_UTF16_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace qarvel {

// How a file's text is encoded, by its first bytes.
enum class Encoding {
  BYTES,    // as it is, whatever the bytes
  UTF16LE,  // starts with FF FE
  UTF16BE,  // starts with FE FF
};

// The encoding of `file`, by its first two bytes (BYTES where it cannot
// be read).
Encoding encodingOf(RawInputFile& file);

// A UTF-16 file (its byte-order mark first) read as its UTF-8 form,
// without the mark. Offsets are the UTF-8 form's. A read that goes on
// where the last one ended costs nothing extra; one at another offset
// converts again from the nearest checkpoint of the decoding at or before
// it: the starts of the last few reads, which a reader that looks ahead
// and comes back asks for, and one every kFarSpacing bytes of the file,
// for a reader that comes back further. Never from the start of the file,
// but for an offset within its first kFarSpacing bytes.
class Utf16InputFile final : public RawInputFile {
 public:
  Utf16InputFile(RawInputFile& file, bool bigEndian) : file_(file), bigEndian_(bigEndian) {}

  // Whether the bytes after the mark make whole code units.
  bool whole() { return file_.size() >= 2 && (file_.size() - 2) % 2 == 0; }

  int64_t readAt(uint64_t offset, char* buffer, size_t n) override;

  // The size of the UTF-8 form at its largest: three bytes for each code
  // unit; -1 when the file's size cannot be told. Its true size is known
  // only once it is read through.
  int64_t largestSize();

  // The size of the file itself, its mark included; -1 when it cannot be
  // told.
  int64_t fileSize() const { return file_.size(); }

  // What a reader that takes the file whole makes room for: largestSize().
  int64_t size() override { return largestSize(); }

  // The bytes of the file itself, the mark included, that the UTF-8 form
  // up to `offset` comes from, as far as reading has gone, for telling
  // how far through the file a reader is: exact at the checkpoints,
  // between them in proportion. May be asked from another thread than
  // the one that reads.
  uint64_t fileBytesBefore(uint64_t offset) const;

  // A checkpoint every this many bytes of the file: 32 bytes of memory
  // for each.
  static constexpr uint64_t kFarSpacing = uint64_t{1} << 20;

 private:
  // The decoding state where the UTF-8 form reaches `produced`.
  struct Checkpoint {
    uint64_t produced;  // UTF-8 bytes handed out before it
    uint64_t raw;       // file offset of the next code unit to convert
    char pending[4];    // the rest of a character cut by a read's end
    uint8_t pendingSize;
  };

  // The state now.
  Checkpoint here() const;

  // Goes back to `checkpoint`, keeping the bytes of the file still held.
  void resumeFrom(const Checkpoint& checkpoint);

  // The nearest checkpoint at or before `offset`.
  const Checkpoint& nearestBefore(uint64_t offset) const;

  // Keeps the state now as a checkpoint: among the recent ones, and among
  // the far ones where it is kFarSpacing past the last of those.
  void keepCheckpoint();

  // Converts code units into buffer[0..n-1]; returns the bytes written,
  // fewer only at the end of the file, or -1 on a read error.
  int64_t convert(char* buffer, size_t n);

  // Converts while neither the units held nor the room can run out in a
  // step: runs of ASCII at once, each other character alone. Returns how
  // far `buffer` is written, from `out`.
  size_t convertRun(char* buffer, size_t out, size_t n);

  // Converts one character, reading more of the file where it must, and
  // keeps what of it does not fit `n` for the next read. False at the end
  // of the file or on a read error (failed_).
  bool convertCharacter(char* buffer, size_t* out, size_t n);

  // Makes `count` code units (1 or 2) available at unit_; false at the
  // end of the file or on a read error (failed_).
  bool fill(size_t count);

  uint32_t unitAt(size_t i) const;

  static constexpr size_t kRecentCheckpoints = 16;

  RawInputFile& file_;
  const bool bigEndian_;
  uint64_t rawNext_ = 2;     // the file offset of the next byte to read
  uint64_t produced_ = 0;    // UTF-8 bytes handed out so far
  // The file's bytes, read in pieces of at least kRawSize - kKeptRaw:
  // those converted last stay, kKeptRaw of them, so that a reader that
  // comes back to a window of the UTF-8 form it read before, as a reader
  // that looks a line ahead does (64 KiB, from up to 256 KiB of the file),
  // need not read them again. Taken at the first read.
  static constexpr size_t kRawSize = size_t{512} << 10;
  static constexpr size_t kKeptRaw = size_t{320} << 10;
  std::unique_ptr<char[]> raw_;
  size_t unit_ = 0, end_ = 0;  // raw_[unit_, end_) not yet converted
  char pending_[4];          // a character's bytes that did not fit
  size_t pendingSize_ = 0, pendingNext_ = 0;
  bool failed_ = false;
  // The starts of the last reads, in a ring, oldest first from
  // recentNext_ once it is full.
  Checkpoint recent_[kRecentCheckpoints];
  size_t recentCount_ = 0, recentNext_ = 0;
  // One at the start, then one each kFarSpacing of the file, in order.
  // The reading thread appends; the count says how many another thread
  // may look at.
  std::vector<Checkpoint> far_;
  std::atomic<size_t> farShown_{0};
  // The furthest point reading has reached, for another thread.
  std::atomic<uint64_t> furthestProduced_{0}, furthestRaw_{2};
};

}  // namespace qarvel

#endif  // QARVEL_READING_UTF16_H_
