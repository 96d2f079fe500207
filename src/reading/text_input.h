// Reading a file by the text-mode rules:
//  - every CR byte (0x0D) is dropped, wherever it stands;
//  - an LF byte (0x0A) ends a line;
//  - the data end at the first 0x1A byte or at the end of the file; that
//    byte and everything after it are never read.
// A position is a byte offset in the file, counted over every byte, dropped
// CR bytes included.
#ifndef QARVEL_READING_TEXT_INPUT_H_
#define QARVEL_READING_TEXT_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/large_table.h"
#include "platform/platform.h"
#include "reading/quoting.h"
#include "reading/utf16.h"

namespace qarvel {

// The number of LF bytes in `bytes`.
size_t countLineEnds(std::string_view bytes);

// One line or record as reading gives it: its bytes by the reading rules
// (no CR), the LF that ends it included where it has one, then a NUL. It
// grows to the longest line read into it.
class LineBuffer {
 public:
  LineBuffer() = default;
  ~LineBuffer();
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;

  // The bytes stored, the NUL after them not counted.
  const char* data() const { return data_; }
  size_t size() const { return size_; }

  // Cuts the line or record to its text: what comes before its first NUL
  // (an LF just before that NUL, inside a record that spans lines, is the
  // text's), else all but the line end. Writes a NUL after the text and
  // returns its length.
  size_t cutToText();

  // Whether the record's text (see cutToText) holds a well-formed quoted
  // field, and whether the record spans lines, a quoted field holding
  // their line ends. Both false for a line read by readLine.
  bool quoted() const { return quoted_; }
  bool spansLines() const { return spansLines_; }

  // Where the fields of the record's text end, where readRecord noted
  // them (a record that holds a quote, or any record not tab-separated);
  // else empty, as for a line of readLine.
  const LargeTable<FieldEnd>& fieldEnds() const { return fieldEnds_; }

  // Trades contents and memory with `other`.
  void swap(LineBuffer& other);

  // Empties the buffer and gives its memory back.
  void release();

 private:
  friend class TextInput;

  // The end of the memory that holds the bytes: what lies past the NUL
  // may be read, though it means nothing.
  const char* readable() const { return data_ + capacity_; }

  // Makes room for `size` bytes and a NUL. False when the memory cannot
  // be had.
  bool reserve(size_t size);

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;               // bytes of data_, the NUL's included
  size_t firstNul_ = SIZE_MAX;        // index of the first NUL stored, if any
  bool quoted_ = false;
  bool spansLines_ = false;
  LargeTable<FieldEnd> fieldEnds_;
};

// What reading a line gave.
enum class LineRead { LINE, END_OF_DATA, READ_FAILED, NO_MEMORY };

// Reads a file's lines or records from its start, front to back: in place
// where the file holds its bytes in memory, else through a buffer of its
// own. Its records split into fields by `dialect` (quoting.h).
class TextInput {
 public:
  // `utf16`, where given, is the UTF-16 file that `file` reads in its
  // UTF-8 form, for the progress gauge.
  explicit TextInput(RawInputFile& file, Dialect dialect = {},
                     const Utf16InputFile* utf16 = nullptr)
      : file_(file), dialect_(dialect), utf16_(utf16) {}
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;

  const Dialect& dialect() const { return dialect_; }

  // Reads the next line whole, however long, into `line`. LINE when it
  // read one; END_OF_DATA when nothing was left (`line` is then empty);
  // READ_FAILED on a read error; NO_MEMORY when `line` cannot grow to
  // hold it.
  LineRead readLine(LineBuffer& line);

  // Reads the next record whole into `record`, as readLine reads a line:
  // a line, and the lines after it where a well-formed quoted field holds
  // their line ends (see quoting.h). A NUL ends the record's text: the
  // fields are those of what comes before it, though the record goes on
  // to its end as the quotes say. Looks as far ahead as it must to tell
  // whether a quote opened closes well formed, and holds no more than a
  // line of what it looks at beyond the record. Notes where its fields end
  // where it looks at them (see LineBuffer::fieldEnds).
  LineRead readRecord(LineBuffer& record);

  // Makes `offset` the position of the next byte read.
  void seek(uint64_t offset);

  // The position of the next byte readLine will look at.
  int64_t tell() const { return windowOffset_ + static_cast<int64_t>(next_); }

  // Whether the file's bytes before `end` hold a CR followed by a byte
  // other than CR and LF, and no LF: lines ended by CR alone, as old Mac
  // files end them, which these rules run together into one. False too
  // when the bytes cannot be read.
  bool crEndsLinesBefore(uint64_t end);

  // How far through the input reading at an offset is, out of
  // progressTotal(): the position itself, or for a UTF-16 input the bytes
  // of the file that its UTF-8 form up to there comes from. A value of its
  // own, so that another thread can keep it and ask it line after line
  // without touching the reader's state as the reader moves on.
  class ProgressGauge {
   public:
    uint64_t at(uint64_t offset) const {
      return utf16_ != nullptr ? utf16_->fileBytesBefore(offset) : offset;
    }

   private:
    friend class TextInput;
    explicit ProgressGauge(const Utf16InputFile* utf16) : utf16_(utf16) {}
    const Utf16InputFile* utf16_;
  };
  ProgressGauge progressGauge() const { return ProgressGauge(utf16_); }

  // The whole that the progress gauge counts toward: the size of the file
  // (for a UTF-16 input, of the file itself) as it was first asked for, or
  // 0 when it cannot be told.
  uint64_t progressTotal() {
    if (progressTotal_ < 0) {
      const int64_t size = utf16_ != nullptr ? utf16_->fileSize() : file_.size();
      progressTotal_ = size > 0 ? size : 0;
    }
    return static_cast<uint64_t>(progressTotal_);
  }

 private:
  // Each page of the window costs a fault the first time it is filled (on
  // some virtual machines a dear one); 64 KiB reads take few calls even so.
  static constexpr size_t kWindowSize = size_t{64} << 10;

  // Makes the next stretch of the file the window: the bytes the file
  // holds in memory, read in place, or the next kWindowSize read into
  // buffer_. False on a read error.
  bool advance();

  // Reads the next line onto the end of `line`, as readLine reads it.
  LineRead readOnto(LineBuffer& line);

  // Where reading stands, to come back to after looking ahead.
  struct Mark {
    const char* window;
    int64_t windowOffset;
    size_t size, next;
    const char* readable;
    bool lastWindow;
    uint64_t fills;
  };
  Mark mark() const {
    return {window_, windowOffset_, size_, next_, readable_, lastWindow_, fills_};
  }
  // Comes back to `mark`, reading its window again where buffer_ has been
  // refilled since. False on a read error.
  bool restore(const Mark& mark);

  // Whether a quoted field left open at the end of the line just read
  // closes well formed further on; reads on from here and comes back.
  LineRead quoteClosesAhead(bool* closes);

  // Reads the next record as readRecord does, its fields noted as they
  // stand in all its bytes.
  LineRead readRecordBytes(LineBuffer& record);

  // Notes the fields of `record`'s text anew, where a NUL cut it short.
  // False when the memory cannot be had.
  bool noteTextFields(LineBuffer& record) const;

  RawInputFile& file_;
  const char* window_ = buffer_;    // the data, in buffer_ or the file's memory
  int64_t windowOffset_ = 0;        // file offset of window_[0]
  size_t size_ = 0;                 // bytes of data in window_
  size_t next_ = 0;                 // index in window_ of the next byte
  const char* readable_ = buffer_;  // the end of the bytes that may be read
  bool lastWindow_ = false;         // window_ reaches the end of the data
  int64_t progressTotal_ = -1;      // not yet asked for
  const Dialect dialect_;
  const Utf16InputFile* const utf16_;
  uint64_t fills_ = 0;              // reads into buffer_ so far
  // Where the data end (the first 0x1A, or the end of what the file holds
  // in memory), as far as they have been looked for: from heldFrom_ on.
  int64_t heldFrom_ = -1;           // not yet looked for
  int64_t heldEnd_ = 0;
  LineBuffer ahead_;                // a line looked at ahead of the record
  char buffer_[kWindowSize];
};

// The input held in memory, as it was when the copy was taken: read at
// any offset from that copy. Reading the input through it in both passes
// reads it from the file once, and the copy pass sees the very bytes that
// the load pass did. Until a copy is taken, reads go to the file.
class HeldInput final : public RawInputFile {
 public:
  explicit HeldInput(RawInputFile& file) : file_(file) {}
  ~HeldInput() override;
  HeldInput(const HeldInput&) = delete;
  HeldInput& operator=(const HeldInput&) = delete;

  // Copies the whole file, as far as it still holds bytes once read. True
  // when the copy is held (also for an empty file); false, with reads
  // still going to the file, when memory for it cannot be had, its size
  // cannot be told or it cannot be read.
  bool take();

  // Gives the copy back, if one is held: reads go to the file again.
  void release();

  // The bytes of the copy from `offset` on; beyond the copy, none. With
  // no copy, as the file reads.
  int64_t readAt(uint64_t offset, char* buffer, size_t n) override;

  // The size of the copy; with no copy, of the file.
  int64_t size() override;

  std::string_view held(uint64_t offset) const override {
    if (offset >= copySize_) return {};
    return {copy_ + offset, copySize_ - static_cast<size_t>(offset)};
  }

  // Where a line's text is read back from the copy: its bytes up to the
  // first CR, LF, NUL or 0x1A or the end of the copy, from `*offset` on.
  // Moves `*offset` past a CR, where the text goes on after it, and sets
  // it to kTextEnd where the text ends.
  std::string_view textPiece(uint64_t* offset) const;
  static constexpr uint64_t kTextEnd = UINT64_MAX;

  // Hints that a line's text will soon be read from `offset`: the cache
  // line it starts in and the next, which most short lines reach into.
  void prefetch(uint64_t offset) const {
    if (offset >= copySize_) return;
    __builtin_prefetch(copy_ + offset);
    if (copySize_ - offset > 64) __builtin_prefetch(copy_ + offset + 64);
  }

 private:
  RawInputFile& file_;
  char* copy_ = nullptr;
  size_t copySize_ = 0;   // bytes of the file in copy_
  size_t allocated_ = 0;
  bool taken_ = false;
};

}  // namespace qarvel

#endif  // QARVEL_READING_TEXT_INPUT_H_
