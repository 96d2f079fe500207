#include "output/output.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <exception>

namespace qarvel {

Status checkOutputAbsent(const char* path) {
  return pathExists(path) ? ERR_OUTPUT_EXISTS : SUCCESS;
}

namespace {

// The sorted lines are written in blocks of this many. On two threads,
// each gathers every other block from the copy while the other writes
// its block: gathering, which waits on memory for each line, is most of
// the work.
constexpr size_t kBlockLines = 4096;

// A block's lines are gathered in a buffer this large, so that a block of
// lines of a usual length is written in one go.
using BlockWriter = BasicLineWriter<size_t{256} << 10>;

// The order in which the blocks reach the output, for the threads that
// gather them. A block is written once every block before it is written.
class Turns {
 public:
  explicit Turns(OutputFile& out) : out_(out) {}

  // Writes `n` bytes at `data` as part of block `block`, once the blocks
  // before it are written. False when a write failed, here or for another
  // block.
  bool write(size_t block, const char* data, size_t n) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return failed_ || next_ == block; });
      if (failed_) return false;
    }
    // The block has its turn until it passes it on: no one else writes.
    if (out_.write(data, n)) return true;
    const SystemFailure reason = lastSystemFailure();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!failed_) reason_ = reason;
    failed_ = true;
    changed_.notify_all();
    return false;
  }

  // The system's reason for the write that failed, on whichever thread,
  // made the calling thread's.
  void noteReason() {
    std::lock_guard<std::mutex> lock(mutex_);
    noteSystemFailure(reason_);
  }

  // Ends the writing of every block: one cannot go on.
  void fail() {
    std::lock_guard<std::mutex> lock(mutex_);
    failed_ = true;
    changed_.notify_all();
  }

  // Block `block` is written whole: the next one's turn.
  void pass(size_t block) {
    std::lock_guard<std::mutex> lock(mutex_);
    next_ = block + 1;
    changed_.notify_all();
  }

 private:
  OutputFile& out_;  // written by the block whose turn it is, alone
  // Guards next_ and failed_; changed_ tells the waiting blocks that one
  // of them changed.
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t next_ = 0;
  bool failed_ = false;
  SystemFailure reason_;  // of the write that failed first, if one did
};

// The output as a block sees it: its writes wait for the block's turn.
class BlockOutput final : public OutputFile {
 public:
  explicit BlockOutput(Turns& turns) : turns_(turns) {}
  void setBlock(size_t block) { block_ = block; }
  bool write(const char* data, size_t n) override { return turns_.write(block_, data, n); }

 private:
  Turns& turns_;
  size_t block_ = 0;
};

// Reads back records that span lines, each whole, as loading read it.
class SpanningRecords {
 public:
  SpanningRecords(HeldInput& in, const Dialect& dialect) : in_(in), dialect_(dialect) {}

  // The text of the record at `offset`, or null when the memory for it
  // cannot be had.
  const LineBuffer* at(uint64_t offset) {
    if (reader_ == nullptr) {
      reader_.reset(new (std::nothrow) TextInput(in_, dialect_));
      if (reader_ == nullptr) return nullptr;
    }
    reader_->seek(offset);
    // The copy holds the record whole: nothing is left to fail but memory.
    if (reader_->readRecord(record_) != LineRead::LINE) return nullptr;
    record_.cutToText();
    return &record_;
  }

 private:
  HeldInput& in_;
  const Dialect dialect_;
  std::unique_ptr<TextInput> reader_;  // made for the first such record
  LineBuffer record_;
};

// Writes the title and the sorted lines, a block at a time, from block
// `first` on, every `stride`th, through `turns`. Returns 0; ERR_OUTPUT_WRITE
// when a write failed; ERR_LOAD_MEMORY when a record that spans lines
// cannot be read back for want of memory. Reports how far it is to
// `progress`, where there is one.
template <class Writer>
Status writeBlocks(std::string_view title, const RecordTable& records, HeldInput& in,
                   const Dialect& dialect, Turns& turns, size_t first, size_t stride,
                   Writer& writer, BlockOutput& output, Progress* progress) {
  SpanningRecords spanning(in, dialect);
  const SortEntry* entries = records.entries();
  const size_t count = records.recordCount();
  const size_t blocks = count == 0 ? 1 : (count + kBlockLines - 1) / kBlockLines;
  // The lines are scattered over the input: ask for each line well ahead,
  // so that many are on their way from memory at once.
  constexpr size_t kAhead = 16;
  for (size_t block = first; block < blocks; block += stride) {
    output.setBlock(block);
    if (block == 0 && !writer.putLine(title)) return ERR_OUTPUT_WRITE;
    const size_t end = std::min(count, (block + 1) * kBlockLines);
    for (size_t i = block * kBlockLines; i < end; ++i) {
      if (i + kAhead < end) in.prefetch(entries[i + kAhead].source);
      if (progress != nullptr) progress->report(Stage::WRITING, i, count);
      if (entries[i].spansLines) {
        const LineBuffer* record = spanning.at(entries[i].source);
        if (record == nullptr) {
          turns.fail();
          return ERR_LOAD_MEMORY;
        }
        if (!writer.putLine({record->data(), record->size()})) return ERR_OUTPUT_WRITE;
        continue;
      }
      // The line's text, in pieces where CRs stand in it.
      uint64_t at = entries[i].source;
      for (;;) {
        const std::string_view piece = in.textPiece(&at);
        if (at == HeldInput::kTextEnd) {
          if (!writer.putLine(piece)) return ERR_OUTPUT_WRITE;
          break;
        }
        if (!writer.put(piece)) return ERR_OUTPUT_WRITE;
      }
    }
    if (!writer.flush()) return ERR_OUTPUT_WRITE;
    turns.pass(block);
  }
  return SUCCESS;
}

}  // namespace

Status writeSortedOutput(std::string_view title, const RecordTable& records, HeldInput& in,
                         const Dialect& dialect, OutputFile& out, Progress& progress) {
  Turns turns(out);
  // A second thread, with a writer of its own, where there is more than a
  // block and it can be had.
  BlockOutput secondOutput(turns);
  std::unique_ptr<BlockWriter> secondWriter;
  Thread second;
  if (records.recordCount() > kBlockLines && mayStartThreads()) {
    secondWriter.reset(new (std::nothrow) BlockWriter(secondOutput));
  }
  if (secondWriter != nullptr) {
    second.start([&] {
      const Status status = runCatching([&] {
        return writeBlocks(title, records, in, dialect, turns, 1, 2, *secondWriter,
                           secondOutput, nullptr);
      });
      // A block that will never be written must not hold up the others.
      if (status != SUCCESS) turns.fail();
      return status;
    });
  }
  const size_t stride = second.running() ? 2 : 1;
  const Status status = runCatching([&] {
    BlockOutput output(turns);
    std::unique_ptr<BlockWriter> writer(new (std::nothrow) BlockWriter(output));
    if (writer != nullptr) {
      return writeBlocks(title, records, in, dialect, turns, 0, stride, *writer, output,
                         &progress);
    }
    LineWriter small(output);
    return writeBlocks(title, records, in, dialect, turns, 0, stride, small, output, &progress);
  });
  if (status != SUCCESS) turns.fail();
  const Status secondStatus = second.join();
  // A memory shortage on either thread says more than the write it broke.
  if (status == ERR_LOAD_MEMORY || secondStatus == ERR_LOAD_MEMORY) return ERR_LOAD_MEMORY;
  const Status failed = status != SUCCESS ? status : secondStatus;
  if (failed == ERR_OUTPUT_WRITE) turns.noteReason();
  return failed;
}

}  // namespace qarvel
