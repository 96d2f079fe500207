#include "runs/runs.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "order/order.h"
#include "output/output.h"
#include "output/write_behind.h"
#include "records/key_types.h"
#include "records/keyed_lines.h"
#include "records/records.h"

namespace qarvel {
namespace {

// Memory a record takes in the sort besides its line: its entry, and an
// eighth of one for the sort's scratch.
constexpr uint64_t kRecordBytes = sizeof(SortEntry) + sizeof(SortEntry) / 8;

// A record as a run holds it, and as a chunk holds it in memory: the
// header, then its key bytes (every key's value packed, so that their
// unsigned byte order is the records' order), then the line's text. In a
// run, where the records are in order and neighbours' keys mostly begin
// alike, a record's key bytes leave out the first ones it shares with the
// record before it; in a chunk nothing is left out. The header gives the
// number of shared bytes, the size of the key bytes that follow, and the
// text's, each in as few bytes as it takes: seven bits a byte, the lowest
// first, the top bit set on each byte but the last.
struct RecordHeader {
  uint32_t sharedSize = 0;
  uint32_t keySize = 0;
  uint64_t textSize = 0;

  // The most bytes a header takes: 5 for each 32 bits, 10 for 64.
  static constexpr size_t kMostBytes = 20;

  // Writes the header to `out`, which has kMostBytes of room; returns the
  // bytes it took.
  size_t write(char* out) const {
    size_t n = putNumber(sharedSize, out);
    n += putNumber(keySize, out + n);
    return n + putNumber(textSize, out + n);
  }

  // Reads a header from the `available` bytes at `p`. Returns the bytes it
  // took; 0 where they end before it does, or where it is no header (too
  // long, or a size past 32 bits where it can be no more).
  size_t read(const char* p, size_t available) {
    uint64_t shared, keys;
    const size_t n = getNumber(p, available, &shared);
    if (n == 0 || shared > UINT32_MAX) return 0;
    const size_t m = getNumber(p + n, available - n, &keys);
    if (m == 0 || keys > UINT32_MAX) return 0;
    const size_t t = getNumber(p + n + m, available - n - m, &textSize);
    if (t == 0) return 0;
    sharedSize = static_cast<uint32_t>(shared);
    keySize = static_cast<uint32_t>(keys);
    return n + m + t;
  }

  // The bytes of the record it heads, itself included.
  uint64_t recordSize(size_t headerSize) const { return headerSize + keySize + textSize; }

 private:
  static size_t putNumber(uint64_t value, char* out) {
    size_t n = 0;
    for (; value >= 0x80; value >>= 7) out[n++] = static_cast<char>(0x80 | (value & 0x7F));
    out[n++] = static_cast<char>(value);
    return n;
  }
  static size_t getNumber(const char* p, size_t available, uint64_t* value) {
    uint64_t v = 0;
    for (size_t i = 0; i < available && i < 10; ++i) {
      const auto byte = static_cast<unsigned char>(p[i]);
      v |= uint64_t{byte & 0x7Fu} << (7 * i);
      if (byte < 0x80) {
        *value = v;
        return i + 1;
      }
    }
    return 0;
  }
};

// The number of bytes `a` and `b` begin with alike. Eight at a time: the
// keys of neighbouring records mostly share tens of bytes.
size_t sharedPrefix(std::string_view a, std::string_view b) {
  const size_t most = std::min(a.size(), b.size());
  size_t n = 0;
  for (; n + 8 <= most; n += 8) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + n, 8);
    std::memcpy(&y, b.data() + n, 8);
    if (x != y) {
      // The first byte in memory that differs: the lowest on a
      // little-endian machine, the highest on a big-endian one.
      const uint64_t differ = x ^ y;
      return n + (std::endian::native == std::endian::little ? std::countr_zero(differ)
                                                              : std::countl_zero(differ)) / 8;
    }
  }
  while (n < most && a[n] == b[n]) ++n;
  return n;
}

// The header of a run's record whose key bytes are `key` and whose text
// is `textSize` bytes long, following a record whose key bytes are
// `previous` (none for the run's first).
struct RunHead {
  RunHead(std::string_view previous, std::string_view key, uint64_t textSize)
      : shared(sharedPrefix(previous, key)),
        size(RecordHeader{static_cast<uint32_t>(shared), static_cast<uint32_t>(key.size() - shared),
                          textSize}
                 .write(bytes)) {}

  const size_t shared;  // the first key bytes left out
  char bytes[RecordHeader::kMostBytes];
  const size_t size;
  std::string_view header() const { return {bytes, size}; }
};

// Every key's value as key bytes.
using FullKeyPacker = BasicKeyPacker<kMaxKeyValuesBytes>;

// A run's file as the output interface, for a LineWriter.
class RunOutput final : public OutputFile {
 public:
  explicit RunOutput(ScratchFile& file) : file_(file) {}
  bool write(const char* data, size_t n) override { return file_.append(data, n); }

 private:
  ScratchFile& file_;
};

// Reads a run's records front to back through a buffer of a set size. A
// record that fits the buffer is read whole; of a longer one only the
// header and key are held, and its text is handed on in pieces, so that a
// merge holds no whole long line.
class RunReader {
 public:
  RunReader(RawInputFile& file, size_t bufferSize) : file_(file), bufferSize_(bufferSize) {}

  // Moves to the next record, once the last one's text is handed on
  // (copyText). False at the end of the run, or when it cannot be read
  // (failure() then says why).
  bool next() {
    start_ += held_;
    held_ = 0;
    // The header: as many bytes as the run has left, up to the most it
    // takes.
    const size_t available = fillUpTo(RecordHeader::kMostBytes);
    if (available == 0) return false;
    RecordHeader header;
    const size_t headerSize = header.read(buffer_.data() + start_, available);
    if (headerSize == 0) return fail(ERR_READ);  // a run cut short
    // The key bytes it shares with the record before, then its own.
    if (header.sharedSize > keySize_ || header.keySize > kMaxKeyValuesBytes - header.sharedSize) {
      return fail(ERR_READ);
    }
    headerSize_ = headerSize;
    ownKeySize_ = header.keySize;
    const uint64_t size = header.recordSize(headerSize);
    textSize_ = header.textSize;
    // A whole record where it fits the buffer, else its header and key.
    whole_ = size <= bufferSize_;
    const uint64_t held = whole_ ? size : headerSize + uint64_t{header.keySize};
    if (held > SIZE_MAX) return fail(ERR_READ);
    if (fillUpTo(static_cast<size_t>(held)) < held) {
      if (failure_ == SUCCESS) failure_ = ERR_READ;  // a record cut short
      return false;
    }
    held_ = static_cast<size_t>(held);
    std::memcpy(key_ + header.sharedSize, buffer_.data() + start_ + headerSize, header.keySize);
    keySize_ = header.sharedSize + header.keySize;
    return true;
  }

  std::string_view key() const { return {key_, keySize_}; }
  uint64_t textSize() const { return textSize_; }
  // The bytes the record takes in its run.
  uint64_t recordSize() const { return headerSize_ + ownKeySize_ + textSize_; }

  // Hands the record's text to `put` (a function of a string_view that
  // returns false when it fails), in order, in one piece or many; the key
  // stays. Returns 0; ERR_READ when the run cannot be
  // read back or is cut short; ERR_OUTPUT_WRITE when `put` failed.
  template <class Put>
  Status copyText(Put put) {
    const char* text = buffer_.data() + start_ + headerSize_ + ownKeySize_;
    if (whole_) return put({text, static_cast<size_t>(textSize_)}) ? SUCCESS : ERR_OUTPUT_WRITE;
    // What the buffer holds of the text, then the rest from the file
    // through the buffer, a buffer at a time.
    uint64_t left = textSize_;
    const size_t here = static_cast<size_t>(
        std::min<uint64_t>(left, static_cast<size_t>(buffer_.data() + end_ - text)));
    if (here > 0 && !put({text, here})) return ERR_OUTPUT_WRITE;
    left -= here;
    start_ = static_cast<size_t>(text - buffer_.data()) + here;
    held_ = 0;
    while (left > 0) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(left, buffer_.size()));
      const int64_t got = file_.readAt(fileOffset_, buffer_.data(), want);
      if (got <= 0) {  // unreadable, or cut short
        failure_ = ERR_READ;
        return failure_;
      }
      fileOffset_ += static_cast<uint64_t>(got);
      left -= static_cast<uint64_t>(got);
      start_ = end_ = 0;
      if (!put({buffer_.data(), static_cast<size_t>(got)})) return ERR_OUTPUT_WRITE;
    }
    return SUCCESS;
  }

  // Why the last next() found no record: SUCCESS at the run's end,
  // ERR_LOAD_MEMORY where the buffer cannot be had, ERR_READ where
  // the run file cannot be read back or is cut short.
  Status failure() const { return failure_; }

 private:
  // Makes the buffer hold `want` bytes from start_ on (at most its size,
  // or a header and key), fewer where the run ends first; returns how many
  // it holds. Where memory or a read fails, returns what it held before,
  // failure_ saying why.
  size_t fillUpTo(size_t want) {
    if (end_ - start_ >= want) return end_ - start_;
    if (buffer_.size() == 0 && !buffer_.append(std::max(bufferSize_, want))) {
      fail(ERR_LOAD_MEMORY);
      return 0;
    }
    std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
    if (want > buffer_.size() && !buffer_.append(want - buffer_.size())) {
      fail(ERR_LOAD_MEMORY);
      return end_;
    }
    while (end_ < want) {
      const int64_t got = file_.readAt(fileOffset_, buffer_.data() + end_, buffer_.size() - end_);
      if (got < 0) {
        fail(ERR_READ);
        return end_;
      }
      if (got == 0) break;  // the run's end
      fileOffset_ += static_cast<uint64_t>(got);
      end_ += static_cast<size_t>(got);
    }
    return end_;
  }

  bool fail(Status status) {
    failure_ = status;
    return false;
  }

  RawInputFile& file_;
  const size_t bufferSize_;
  LargeTable<char> buffer_;
  uint64_t fileOffset_ = 0;  // the next byte of the file to read
  size_t start_ = 0;         // the record's first byte in buffer_
  size_t end_ = 0;           // the end of the bytes read into buffer_
  size_t held_ = 0;          // the bytes of the record in buffer_ from start_ on
  bool whole_ = false;       // the record's text is in buffer_ too
  uint64_t textSize_ = 0;
  size_t headerSize_ = 0;
  size_t ownKeySize_ = 0;    // the record's key bytes in the run, past the shared ones
  Status failure_ = SUCCESS;
  size_t keySize_ = 0;
  char key_[kMaxKeyValuesBytes];  // the record's key bytes, whole
};

// Whether reader a's record comes after reader b's: by key bytes, then
// the earlier run first, as the runs follow input order.
bool mergesAfter(const RunReader* a, size_t aIndex, const RunReader* b, size_t bIndex) {
  const std::string_view x = a->key(), y = b->key();
  const int c = std::memcmp(x.data(), y.data(), std::min(x.size(), y.size()));
  if (c != 0) return c > 0;
  if (x.size() != y.size()) return x.size() > y.size();
  return aIndex > bIndex;
}

// Records written to a run are asked for from memory this many ahead.
constexpr size_t kAhead = 16;

// A table of a chunk starts with room for this many items.
constexpr size_t kFirstRoom = 4096;

// A merge shares the budget among the runs it reads, each reader's buffer
// at least the first, at most the second: a read of a run file costs a
// call, and more than this in one buys nothing.
constexpr uint64_t kLeastReaderBuffer = uint64_t{64} << 10;
constexpr uint64_t kMostReaderBuffer = uint64_t{16} << 20;

// Makes room in `table` for `count` items, doubling it but no further
// than `room` where `count` is within that. False when the memory cannot
// be had.
template <class Table>
bool makeRoom(Table& table, size_t count, size_t room) {
  if (count <= table.capacity()) return true;
  size_t grown = std::max<size_t>(table.capacity() * 2, kFirstRoom);
  if (grown > room) grown = room;
  return table.grow(std::max(count, grown));
}

// The status of a write through `behind` that failed: ERR_OUTPUT_WRITE,
// or that of the exception a write behind threw.
Status failureOf(const WriteBehind& behind) {
  return behind.failure() == SUCCESS ? ERR_OUTPUT_WRITE : behind.failure();
}

}  // namespace

// Where a merge puts its records, through a buffer: a run of the next
// round, which keeps each record's header and key, or the output, which
// takes each record's text followed by CR LF.
class RunSet::MergeSink {
 public:
  enum class Form { RUN, OUTPUT };
  MergeSink(OutputFile& out, Form form) : behind_(out), writer_(behind_), form_(form) {}

  // Writes the record `reader` stands at, its text as copyText hands it
  // on. Returns as RunReader::copyText does.
  Status put(RunReader& reader) {
    if (form_ == Form::RUN) {
      const std::string_view key = reader.key();
      const RunHead head({lastKey_, lastKeySize_}, key, reader.textSize());
      if (!writer_.put(head.header()) || !writer_.put(key.substr(head.shared))) {
        return writeFailure();
      }
      std::memcpy(lastKey_ + head.shared, key.data() + head.shared, key.size() - head.shared);
      lastKeySize_ = key.size();
    }
    if (Status status = reader.copyText([&](std::string_view piece) { return writer_.put(piece); })) {
      return status == ERR_OUTPUT_WRITE ? writeFailure() : status;
    }
    if (form_ == Form::OUTPUT && !writer_.endLine()) return writeFailure();
    return SUCCESS;
  }

  // Writes `line` and CR LF: the title, before the records.
  bool putLine(std::string_view line) { return writer_.putLine(line); }
  // Writes what is held, and waits until it is written.
  bool flush() { return writer_.flush() && behind_.finish(); }

  // The status of a write that failed.
  Status writeFailure() const { return failureOf(behind_); }

 private:
  WriteBehind behind_;  // the merging goes on while its output is written
  LineWriter writer_;
  const Form form_;
  // Form::RUN: the key bytes of the record written last.
  size_t lastKeySize_ = 0;
  char lastKey_[kMaxKeyValuesBytes];
};

// The records of a chunk: their entries, and beside them their records as
// a run holds them, which the entries' line offsets point to.
struct RunSet::Chunk {
  RecordTable records;
  LargeTable<char> blobs;
};

RunSet::RunSet(const KeyTable& keys, uint64_t budget, std::string folder, size_t maxFanIn,
               ScratchFiles& files)
    : keys_(keys), budget_(budget), folder_(std::move(folder)),
      maxFanIn_(std::max<size_t>(maxFanIn, 2)), files_(files) {}

RunSet::~RunSet() = default;

Status RunSet::load(TextInput& in, TextEncoding encoding, Progress& progress,
                    KeyReadings* readings) {
  Chunk chunk;
  // Half the budget for the records' bytes, half for their entries; a
  // chunk is full when either is, or when one line alone is larger. Both
  // grow as the chunk fills, up to that room.
  const uint64_t half = budget_ / 2;
  const size_t blobRoom = static_cast<size_t>(std::min<uint64_t>(half, SIZE_MAX / 2));
  const size_t entryRoom = static_cast<size_t>(std::min<uint64_t>(half / kRecordBytes, UINT32_MAX - 1));

  const Status read = readKeyedLines(in, keys_, encoding, progress, [&](const KeyedLine& line) {
    FullKeyPacker packer;
    const unsigned char* value = line.values;
    for (const SortKey& key : keys_) {
      forKeyType(key, [&](auto type) { return type.pack(value, key.descending, packer); });
    }
    const size_t textSize = line.text.size();
    char header[RecordHeader::kMostBytes];
    const size_t headerSize =
        RecordHeader{0, static_cast<uint32_t>(packer.size()), textSize}.write(header);
    const size_t blobSize = headerSize + packer.size() + textSize;

    const size_t records = chunk.records.recordCount();
    if (records > 0 && (chunk.blobs.size() + blobSize > blobRoom || records == entryRoom ||
                        chunk.blobs.size() + chunk.records.memoryBytes() > budget_)) {
      if (Status status = writeRun(chunk)) return status;
    }
    if (!makeRoom(chunk.blobs, chunk.blobs.size() + blobSize, blobRoom) ||
        !makeRoom(chunk.records, chunk.records.recordCount() + 1, entryRoom)) {
      return ERR_LOAD_MEMORY;
    }
    const size_t at = chunk.blobs.size();
    char* blob = chunk.blobs.append(blobSize);
    std::memcpy(blob, header, headerSize);
    std::memcpy(blob + headerSize, packer.bytes(), packer.size());
    std::memcpy(blob + headerSize + packer.size(), line.text.data(), textSize);
    return chunk.records.add(at, line.values, line.valueSize, keys_) ? SUCCESS : ERR_LOAD_MEMORY;
  }, readings);
  if (read != SUCCESS) return read;
  return chunk.records.recordCount() > 0 ? writeRun(chunk) : SUCCESS;
}

Status RunSet::writeRun(Chunk& chunk) {
  Progress quiet;  // the run's progress is the reading's
  sortRecords(keys_, chunk.records, quiet);
  std::unique_ptr<ScratchFile> run = files_.make();
  if (run == nullptr) return ERR_LOAD_MEMORY;
  if (!run->create(folder_.c_str())) return ERR_RUNS_OPEN;
  RunOutput output(*run);
  WriteBehind behind(output);
  auto writer = std::make_unique<LineWriter>(behind);
  std::string_view previous;  // the key bytes of the record written last
  const SortEntry* entries = chunk.records.entries();
  const size_t count = chunk.records.recordCount();
  for (size_t i = 0; i < count; ++i) {
    // The records lie scattered over the chunk: ask for each well ahead,
    // so that many are on their way from memory at once.
    if (i + kAhead < count) __builtin_prefetch(chunk.blobs.data() + entries[i + kAhead].source);
    const char* blob = chunk.blobs.data() + entries[i].source;
    RecordHeader header;
    const size_t headerSize = header.read(blob, RecordHeader::kMostBytes);
    const std::string_view key(blob + headerSize, header.keySize);
    const RunHead head(previous, key, header.textSize);
    // The key bytes past the shared ones, and the text after them.
    const std::string_view rest(key.data() + head.shared,
                                key.size() - head.shared + static_cast<size_t>(header.textSize));
    if (!writer->put(head.header()) || !writer->put(rest)) return failureOf(behind);
    previous = key;
  }
  if (!writer->flush() || !behind.finish()) return failureOf(behind);
  runs_.push_back(std::move(run));
  chunk.records.clear();
  chunk.blobs.clear();
  return SUCCESS;
}

size_t RunSet::readerBuffer(size_t readers) const {
  const uint64_t share = budget_ / (readers + 1);
  return static_cast<size_t>(std::clamp<uint64_t>(share, kLeastReaderBuffer, kMostReaderBuffer));
}

Status RunSet::mergeInto(size_t first, size_t count, MergeSink& sink, Shown& shown) {
  std::vector<std::unique_ptr<RunReader>> readers;
  for (size_t i = 0; i < count; ++i) {
    readers.push_back(std::make_unique<RunReader>(*runs_[first + i], readerBuffer(count)));
  }
  // A heap of the readers that have a record, the one whose record comes
  // first on top.
  std::vector<size_t> heap;
  auto after = [&](size_t a, size_t b) {
    return mergesAfter(readers[a].get(), a, readers[b].get(), b);
  };
  for (size_t i = 0; i < count; ++i) {
    if (readers[i]->next()) {
      heap.push_back(i);
    } else if (readers[i]->failure() != SUCCESS) {
      return readers[i]->failure();
    }
  }
  std::make_heap(heap.begin(), heap.end(), after);

  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), after);
    RunReader& reader = *readers[heap.back()];
    shown.done += reader.recordSize();
    shown.progress.report(shown.stage, shown.done, shown.total);
    if (Status status = sink.put(reader)) return status;
    if (reader.next()) {
      std::push_heap(heap.begin(), heap.end(), after);
    } else {
      if (reader.failure() != SUCCESS) return reader.failure();
      heap.pop_back();
    }
  }
  return sink.flush() ? SUCCESS : sink.writeFailure();
}

uint64_t RunSet::roundsBytes() const {
  // The rounds as merge runs them, on the runs' sizes alone: a merged
  // run is as large as its parts, and a run left alone at a round's end
  // is not read in that round.
  std::vector<uint64_t> sizes;
  for (const auto& run : runs_) sizes.push_back(run->appended());
  uint64_t bytes = 0;
  while (sizes.size() > maxFanIn_) {
    std::vector<uint64_t> merged;
    for (size_t first = 0; first < sizes.size(); first += maxFanIn_) {
      const size_t count = std::min(maxFanIn_, sizes.size() - first);
      uint64_t size = 0;
      for (size_t i = first; i < first + count; ++i) size += sizes[i];
      if (count > 1) bytes += size;
      merged.push_back(size);
    }
    sizes = std::move(merged);
  }
  return bytes;
}

Status RunSet::merge(std::string_view title, OutputFile& out, Progress& progress) {
  // Merges of merges, each of consecutive runs, until one merge takes the
  // rest: the merged runs keep the input order of their parts. Their
  // progress is one figure over every round.
  Shown rounds{progress, Stage::MERGING, 0, roundsBytes()};
  while (runs_.size() > maxFanIn_) {
    std::vector<std::unique_ptr<ScratchFile>> merged;
    for (size_t first = 0; first < runs_.size(); first += maxFanIn_) {
      const size_t count = std::min(maxFanIn_, runs_.size() - first);
      if (count == 1) {
        merged.push_back(std::move(runs_[first]));
        continue;
      }
      std::unique_ptr<ScratchFile> run = files_.make();
      if (run == nullptr) return ERR_LOAD_MEMORY;
      if (!run->create(folder_.c_str())) return ERR_RUNS_OPEN;
      RunOutput runOutput(*run);
      MergeSink sink(runOutput, MergeSink::Form::RUN);
      if (Status status = mergeInto(first, count, sink, rounds)) return status;
      for (size_t i = first; i < first + count; ++i) runs_[i].reset();  // gone from the disk
      merged.push_back(std::move(run));
    }
    runs_ = std::move(merged);
  }
  Shown last{progress, Stage::WRITING, 0, 0};
  for (const auto& run : runs_) last.total += run->appended();
  MergeSink sink(out, MergeSink::Form::OUTPUT);
  if (!sink.putLine(title)) return sink.writeFailure();
  return mergeInto(0, runs_.size(), sink, last);
}

bool sortsInMemory(std::string_view bytes, uint64_t budget, size_t* mostRecordCount) {
  *mostRecordCount = mostRecords(bytes);
  return bytes.size() <= budget &&
         *mostRecordCount <= (budget - bytes.size()) / kRecordBytes;
}

}  // namespace qarvel
