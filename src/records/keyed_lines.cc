#include "records/keyed_lines.h"

#include <bit>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <exception>

#include "platform/large_table.h"
#include "platform/platform.h"

namespace qarvel {

void KeyReadings::noteUnread(int32_t k, std::string_view field) {
  if ((wanting() >> k & 1) == 0) return;
  if (field.find_first_not_of(" \t") == std::string_view::npos) return;
  unread_[k].assign(field.substr(0, kFieldKept));
  kept_ |= uint32_t{1} << k;
}

void KeyReadings::merge(const KeyReadings& later) {
  for (int32_t k = 0; k < KeyTable::kMaxKeys; ++k) {
    if ((later.kept_ >> k & 1) != 0) noteUnread(k, later.unread_[k]);
  }
  read_ |= later.read_;
  sawRecords_ = sawRecords_ || later.sawRecords_;
}

size_t takeKeyValues(const KeyTable& keys, TextEncoding encoding, const char* line,
                     unsigned char* values, KeyReadings* readings) {
  unsigned char* out = values;
  uint32_t got = 0;
  for (int32_t k = 0; k < keys.keyCount(); ++k) {
    const SortKey& key = keys[k];
    forKeyType(key, [&](auto type) {
      got |= uint32_t{type.take(line, key.fieldNumber, encoding, out)} << k;
    });
  }
  if (readings != nullptr) {
    readings->noteRecord(got);
    // The fields that gave nothing, looked at again only while their key
    // wants one.
    const uint32_t all = (uint32_t{1} << keys.keyCount()) - 1;
    for (uint32_t wanted = ~got & readings->wanting() & all; wanted != 0;
         wanted &= wanted - 1) {
      const int32_t k = std::countr_zero(wanted);
      char text[kFieldTextMax + 1];
      FieldText(line, text, keys[k].fieldNumber);
      readings->noteUnread(k, text);
    }
  }
  return static_cast<size_t>(out - values);
}

FieldScratch::~FieldScratch() { std::free(data_); }

char* FieldScratch::room(size_t n) {
  if (n <= capacity_) return data_;
  char* bigger = static_cast<char*>(std::realloc(data_, n));
  if (bigger == nullptr) return nullptr;
  data_ = bigger;
  capacity_ = n;
  return data_;
}

Status takeFieldValues(const KeyTable& keys, TextEncoding encoding, std::string_view record,
                       const FieldEnd* ends, size_t count, FieldScratch& scratch,
                       unsigned char* values, size_t* size, KeyReadings* readings) {
  // A line of one field has no field 2: the operations' value for a
  // missing field.
  constexpr const char* kNoFields = "";
  constexpr int32_t kMissing = 2;
  unsigned char* out = values;
  uint32_t got = 0;
  for (int32_t k = 0; k < keys.keyCount(); ++k) {
    const SortKey& key = keys[k];
    const uint32_t bit = uint32_t{1} << k;
    Field field;
    if (!fieldAt(record, ends, count, key.fieldNumber, &field)) {
      forKeyType(key, [&](auto type) {
        if (type.take(kNoFields, kMissing, encoding, out)) got |= bit;
      });
      continue;
    }
    bool tabs = false;
    if (key.type == KeyType::TEXT || key.type == KeyType::JAPANESE) {
      // The field's first kFieldTextMax bytes unquoted, TABs and all: what
      // FieldText gives for a line of this one field where it holds no
      // TAB, so that it need not be asked.
      char text[kFieldTextMax + 1];
      text[unquote(field, text, kFieldTextMax, '\t', &tabs)] = '\0';
      if (key.type == KeyType::TEXT) {
        TextKey::store(text, out);
      } else {
        JapaneseKey::store(text, encoding, out);
      }
      got |= bit;
      continue;
    }
    // The unquoted text is no longer than the field's bytes.
    char* text = scratch.room(field.raw.size() + 1);
    if (text == nullptr) return ERR_LOAD_MEMORY;
    text[unquote(field, text, field.raw.size(), ' ', &tabs)] = '\0';
    forKeyType(key, [&](auto type) {
      if (type.take(text, 1, encoding, out)) {
        got |= bit;
      } else if (readings != nullptr) {
        readings->noteUnread(k, text);
      }
    });
  }
  if (readings != nullptr) readings->noteRecord(got);
  *size = static_cast<size_t>(out - values);
  return SUCCESS;
}

namespace {

// A batch holds lines up to about this much text, or this many lines; a
// longer line goes alone in a batch of its own.
constexpr size_t kBatchText = size_t{64} << 10;
constexpr size_t kBatchLines = 2048;
// Batches on their way between the two threads: enough that neither
// waits for the other at each batch.
constexpr size_t kBatches = 4;

// Where a line of a batch and its values lie.
struct LineSpan {
  uint64_t offset;
  size_t textStart;  // in the batch's text, or kLong for its long line
  size_t textSize;
  size_t valuesStart;
  size_t valueSize;
  size_t endsStart;   // in the batch's field ends, or kWhole
  size_t endCount;
  bool spansLines;
};
constexpr size_t kLong = SIZE_MAX;
constexpr size_t kWhole = SIZE_MAX;  // the operations take the record whole

// What one thread writes for each line is kept this far from what the
// other thread reads or writes for each line: two threads that write to
// one cache line make each other wait for it at every write.
constexpr size_t kCacheLine = 64;

// Lines read together, then given their values together, then handed on.
// Each batch on cache lines of its own: one thread fills a batch while the
// other gives values to the one before.
struct alignas(kCacheLine) Batch {
  enum class State { FREE, READ, VALUED };

  State state = State::FREE;
  LargeTable<LineSpan> lines;
  LargeTable<char> text;  // the lines' texts, each followed by a NUL
  LineBuffer longLine;    // the text of a line too long for `text`
  LargeTable<FieldEnd> ends;  // where the fields of the records not taken whole end
  LargeTable<unsigned char> values;
  Status end = SUCCESS;  // how reading ended after these lines
  bool last = false;     // no batch follows

  const char* textOf(const LineSpan& line) const {
    return line.textStart == kLong ? longLine.data() : text.data() + line.textStart;
  }

  bool holdsLongLine() const { return longLine.data() != nullptr; }

  // Empties the batch for reuse. A long line's memory is given back, so
  // that no more than one such line is held at a time.
  void clear() {
    lines.clear();
    text.clear();
    longLine.release();
    ends.clear();
    values.clear();
    end = SUCCESS;
    last = false;
  }
};

// Reads lines into batches, one after another. A line read that does not
// fit the batch being filled is kept for the next.
class BatchReader {
 public:
  explicit BatchReader(TextInput& in) : in_(in) {}

  // Fills `batch` (empty) with the next lines; marks it last where the
  // data or the reading ended, with `end` saying how.
  void fill(Batch& batch) {
    for (;;) {
      if (!pending_) {
        const uint64_t offset = static_cast<uint64_t>(in_.tell());
        LineRead read = in_.readRecord(line_);
        if (read != LineRead::LINE) {
          batch.last = true;
          batch.end = read == LineRead::END_OF_DATA ? SUCCESS
                      : read == LineRead::READ_FAILED ? ERR_READ
                                                      : ERR_LOAD_MEMORY;
          return;
        }
        textSize_ = line_.cutToText();
        if (textSize_ == 0) continue;
        offset_ = offset;
        pending_ = true;
      }
      if (textSize_ >= kBatchText) {
        if (batch.lines.size() > 0) return;  // it goes alone, in the next batch
        if (!add(batch, kLong)) return;
        batch.longLine.swap(line_);
        return;
      }
      if (batch.lines.size() == kBatchLines ||
          (batch.lines.size() > 0 && batch.text.size() + textSize_ + 1 > kBatchText)) {
        return;
      }
      char* room = batch.text.append(textSize_ + 1);
      if (room == nullptr) {
        noMemory(batch);
        return;
      }
      std::memcpy(room, line_.data(), textSize_ + 1);
      if (!add(batch, batch.text.size() - textSize_ - 1)) return;
    }
  }

 private:
  // Adds the pending line to `batch`, its text at `textStart`. False, with
  // `batch` marked last, when the memory cannot be had.
  bool add(Batch& batch, size_t textStart) {
    LineSpan* span = batch.lines.append();
    if (span == nullptr) {
      noMemory(batch);
      return false;
    }
    *span = {offset_, textStart, textSize_, 0, 0, kWhole, 0, line_.spansLines()};
    pending_ = false;
    // A record the operations cannot take whole is split by where its
    // fields end: as reading found them, or found here.
    const Dialect& dialect = in_.dialect();
    if (!takenWhole(dialect, line_.quoted())) {
      span->endsStart = batch.ends.size();
      if (!noteFieldEnds(dialect, batch.ends)) {
        batch.lines.truncate(batch.lines.size() - 1);
        noMemory(batch);
        return false;
      }
      span->endCount = batch.ends.size() - span->endsStart;
    }
    return true;
  }

  // Appends where the pending record's fields end to `ends`. False when
  // the memory cannot be had.
  bool noteFieldEnds(const Dialect& dialect, LargeTable<FieldEnd>& ends) {
    const LargeTable<FieldEnd>& found = line_.fieldEnds();
    if (found.size() > 0) {
      FieldEnd* room = ends.append(found.size());
      if (room == nullptr) return false;
      std::memcpy(room, found.data(), found.size() * sizeof(FieldEnd));
      return true;
    }
    bool noted = true;
    splitFields({line_.data(), textSize_}, dialect, INT32_MAX, [&](int32_t, const Field& field) {
      FieldEnd* end = ends.append();
      if (end == nullptr) return noted = false;
      *end = {static_cast<size_t>(field.raw.data() + field.raw.size() - line_.data()),
              field.quoted};
      return true;
    });
    return noted;
  }

  static void noMemory(Batch& batch) {
    batch.last = true;
    batch.end = ERR_LOAD_MEMORY;
  }

  TextInput& in_;
  LineBuffer line_;
  bool pending_ = false;  // line_ holds a line read that no batch holds yet
  uint64_t offset_ = 0;   // the pending line's
  size_t textSize_ = 0;
};

// Takes the values of `keys` from each line of `batch`, noting what they
// gave in `readings` where given. ERR_LOAD_MEMORY when memory for them
// cannot be had.
Status takeValues(Batch& batch, const KeyTable& keys, TextEncoding encoding,
                  FieldScratch& scratch, TextInput::ProgressGauge gauge, uint64_t total,
                  Progress& progress, KeyReadings* readings) {
  for (size_t i = 0; i < batch.lines.size(); ++i) {
    LineSpan& line = batch.lines[i];
    progress.report(Stage::READING, gauge.at(line.offset), total);
    const size_t start = batch.values.size();
    unsigned char* room = batch.values.append(kMaxKeyValuesBytes);
    if (room == nullptr) return ERR_LOAD_MEMORY;
    line.valuesStart = start;
    if (line.endsStart == kWhole) {
      line.valueSize = takeKeyValues(keys, encoding, batch.textOf(line), room, readings);
    } else if (Status status = takeFieldValues(keys, encoding, {batch.textOf(line), line.textSize},
                                               batch.ends.data() + line.endsStart, line.endCount,
                                               scratch, room, &line.valueSize, readings)) {
      return status;
    }
    batch.values.truncate(start + line.valueSize);
  }
  return SUCCESS;
}

// Hands each line of `batch` and its values to `sink`; then how reading
// ended after them.
Status handOn(const Batch& batch, const KeyedLineSink& sink) {
  for (size_t i = 0; i < batch.lines.size(); ++i) {
    const LineSpan& line = batch.lines[i];
    const KeyedLine keyed{line.offset, {batch.textOf(line), line.textSize},
                          batch.values.data() + line.valuesStart, line.valueSize,
                          line.spansLines};
    if (Status status = sink(keyed)) return status;
  }
  return batch.end;
}

// The two threads' shared state: the batches in a ring, each passing
// from FREE to READ (the reading thread) to VALUED (the calling thread)
// and back to FREE (the reading thread, once handed on).
class Pipeline {
 public:
  Pipeline(TextInput& in, const KeyTable& keys, TextEncoding encoding, const KeyedLineSink& sink)
      : reader_(in), keys_(keys), encoding_(encoding), sink_(sink) {}

  // The calling thread's part: values for each batch read, in turn, and
  // what they gave, in `readings` where given. `gauge` is its own copy:
  // asked line after line, it touches nothing the reading thread writes.
  Status takeAllValues(TextInput::ProgressGauge gauge, uint64_t total, Progress& progress,
                       KeyReadings* readings) {
    for (size_t next = 0;; next = (next + 1) % kBatches) {
      Batch& batch = batches_[next];
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || batch.state == Batch::State::READ; });
        if (stopped_) return SUCCESS;
      }
      const Status status =
          takeValues(batch, keys_, encoding_, scratch_, gauge, total, progress, readings);
      std::lock_guard<std::mutex> lock(mutex_);
      if (status != SUCCESS) return stop(status);
      batch.state = Batch::State::VALUED;
      changed_.notify_all();
      if (batch.last) return SUCCESS;
    }
  }

  // The reading thread's part: reads batches while there is room, and
  // hands on those that have their values, until the last is handed on or
  // the calling thread stops. While a long line is on its way, no further
  // line is read, so that only one is held at a time.
  void readAndHandOn() {
    size_t toFill = 0, toHandOn = 0;
    bool reading = true;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] {
        return stopped_ || batches_[toHandOn].state == Batch::State::VALUED ||
               (reading && !longLineOut_ && batches_[toFill].state == Batch::State::FREE);
      });
      if (stopped_) return;
      Batch& handed = batches_[toHandOn];
      if (handed.state == Batch::State::VALUED) {
        lock.unlock();
        const Status status = handOn(handed, sink_);
        const bool last = handed.last;
        const bool hadLongLine = handed.holdsLongLine();
        handed.clear();
        lock.lock();
        if (hadLongLine) longLineOut_ = false;
        if (status != SUCCESS) {
          stop(status);
          return;
        }
        handed.state = Batch::State::FREE;
        if (last) return;
        toHandOn = (toHandOn + 1) % kBatches;
        continue;
      }
      Batch& filled = batches_[toFill];
      lock.unlock();
      reader_.fill(filled);
      lock.lock();
      filled.state = Batch::State::READ;
      reading = !filled.last;
      longLineOut_ = filled.holdsLongLine();
      toFill = (toFill + 1) % kBatches;
      changed_.notify_all();
    }
  }

  // The run's status once both parts are done; where it is a failure,
  // the system's reason for it becomes the calling thread's.
  Status status() const {
    if (status_ != SUCCESS) noteSystemFailure(reason_);
    return status_;
  }

  // Ends both parts with `status`, from either thread, unless one has
  // already.
  void fail(Status status) {
    std::lock_guard<std::mutex> lock(mutex_);
    stop(status);
  }

 private:
  // Ends both parts with `status`, unless one has already, keeping the
  // reason noted on the thread that failed. Called with mutex_ held.
  Status stop(Status status) {
    if (!stopped_) {
      stopped_ = true;
      status_ = status;
      reason_ = lastSystemFailure();
      changed_.notify_all();
    }
    return status;
  }

  // The reading thread's, and apart from it the calling thread's.
  alignas(kCacheLine) BatchReader reader_;
  alignas(kCacheLine) FieldScratch scratch_;
  const KeyTable& keys_;
  const TextEncoding encoding_;
  const KeyedLineSink& sink_;
  Batch batches_[kBatches];  // each batch's state under mutex_; its lines with the state's owner
  // Guards the batches' states, stopped_, status_ and longLineOut_;
  // changed_ tells either thread that one of them changed.
  alignas(kCacheLine) std::mutex mutex_;
  std::condition_variable changed_;
  bool stopped_ = false;
  Status status_ = SUCCESS;
  SystemFailure reason_;      // the system's reason for status_, if any
  bool longLineOut_ = false;  // a batch read and not yet handed on holds a long line
};

// The same work on one thread, a batch at a time.
Status readKeyedLinesHere(TextInput& in, const KeyTable& keys, TextEncoding encoding,
                          uint64_t total, Progress& progress, const KeyedLineSink& sink,
                          KeyReadings* readings) {
  BatchReader reader(in);
  Batch batch;
  FieldScratch scratch;
  for (;;) {
    reader.fill(batch);
    if (Status status =
            takeValues(batch, keys, encoding, scratch, in.progressGauge(), total, progress,
                       readings)) {
      return status;
    }
    if (Status status = handOn(batch, sink)) return status;
    if (batch.last) return SUCCESS;
    batch.clear();
  }
}

}  // namespace

uint64_t batchesRoom() {
  // A batch's tables at their fullest: its text with a NUL for each line;
  // a span for each line; a field end for each byte at most; the values,
  // a text key's no longer than its field, a Japanese key's sort key
  // within its bound for the field, the others 8 bytes at most, and room
  // for one line's values at their largest as they are taken.
  const uint64_t text = kBatchText + kBatchLines;
  const uint64_t fullest = text + kBatchLines * sizeof(LineSpan) + text * sizeof(FieldEnd) +
                           japaneseSortKeyBound(text) + kBatchLines * KeyTable::kMaxKeys * 8 +
                           kMaxKeyValuesBytes;
  // Each table grows by doubling: up to twice what it holds.
  return kBatches * 2 * fullest;
}

Status readKeyedLines(TextInput& in, const KeyTable& keys, TextEncoding encoding,
                      Progress& progress, const KeyedLineSink& sink, KeyReadings* readings) {
  const uint64_t total = in.progressTotal();
  Pipeline pipeline(in, keys, encoding, sink);
  Thread reading;
  if (!reading.start([&] {
        // A shortage of memory where a sink allocates ends the reading
        // with its status, as any sink's failure does.
        const Status status = runCatching([&] {
          pipeline.readAndHandOn();
          return SUCCESS;
        });
        if (status != SUCCESS) pipeline.fail(status);
        return status;
      })) {
    // No second thread: all is done here.
    return readKeyedLinesHere(in, keys, encoding, total, progress, sink, readings);
  }
  // Likewise here, so that the reading thread is never left waiting.
  // The values, and so what they gave, are taken on this thread alone.
  const Status valued = runCatching(
      [&] { return pipeline.takeAllValues(in.progressGauge(), total, progress, readings); });
  if (valued != SUCCESS) pipeline.fail(valued);
  reading.join();
  return valued != SUCCESS ? valued : pipeline.status();
}

}  // namespace qarvel
