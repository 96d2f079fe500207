// Sorting past the memory budget: the input read in chunks that fit it,
// each chunk sorted and written as a run to a temporary file in a folder
// of the caller's (the output's, unless the user names another), and the runs merged into the output. The order is the in-memory
// sort's: compareRecordsTotal's, records alike on every key in input
// order.
#ifndef QARVEL_RUNS_RUNS_H_
#define QARVEL_RUNS_RUNS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "keys/keys.h"
#include "platform/platform.h"
#include "reading/text_input.h"
#include "progress/progress.h"
#include "records/keyed_lines.h"
#include "status/status.h"

namespace qarvel {

// The most runs one merge reads at once, where nothing else is said: each
// takes a buffer, and a heap of more gains little.
constexpr size_t kMaxFanIn = 16;

// The runs of one sort.
class RunSet {
 public:
  // Runs for `keys`, within `budget` bytes of memory, in `folder` (as
  // folderOf gives it); a merge takes at most `maxFanIn` (2 or more) runs at
  // once, and merges merged runs further where there are more.
  // The runs' files come from `files`.
  RunSet(const KeyTable& keys, uint64_t budget, std::string folder,
         size_t maxFanIn = kMaxFanIn,
         ScratchFiles& files = temporaryFiles());
  ~RunSet();
  RunSet(const RunSet&) = delete;
  RunSet& operator=(const RunSet&) = delete;

  // Reads every line left in `in` (which stands just after the title
  // line) and makes a record of each line whose text is not empty,
  // however long, taking the values of the keys once each from its text
  // read in `encoding` (the input's); writes the
  // records sorted, a chunk that fits the budget at a time, as runs.
  // Returns 0; ERR_READ on a read error; ERR_LOAD_MEMORY when the
  // memory for one line and its record cannot be had; ERR_RUNS_OPEN when
  // no temporary file can be made in the folder; ERR_OUTPUT_WRITE when
  // writing one fails (a full disk); where a write behind throws,
  // ERR_LOAD_MEMORY or ERR_INTERNAL. The system's reason for a failure is
  // the calling thread's lastSystemFailure(). Reports how far it is to
  // `progress`. Notes what each key's fields gave in `readings`, where
  // given.
  Status load(TextInput& in, TextEncoding encoding, Progress& progress,
              KeyReadings* readings = nullptr);

  // Writes `title`, then the text of every record's line in order, each
  // followed by CR LF, to `out`. Returns 0; ERR_OUTPUT_WRITE when a write
  // fails; ERR_RUNS_OPEN or ERR_READ when a temporary file for a
  // merge of merges cannot be made or a run cannot be read back; as load
  // where a write behind throws. Reports
  // how far it is to `progress`: the merges of merges as one stage,
  // MERGING, through the bytes of all their rounds, then the last merge
  // as WRITING.
  Status merge(std::string_view title, OutputFile& out, Progress& progress);

  // The number of runs written.
  size_t runCount() const { return runs_.size(); }

 private:
  struct Chunk;
  class MergeSink;
  // How far a stage of merging is: bytes of runs merged, of all it merges.
  struct Shown {
    Progress& progress;
    Stage stage;
    uint64_t done;
    uint64_t total;
  };
  Status writeRun(Chunk& chunk);
  // Merges the `count` runs from `first` on into `sink`.
  Status mergeInto(size_t first, size_t count, MergeSink& sink, Shown& shown);
  uint64_t roundsBytes() const;
  size_t readerBuffer(size_t readers) const;

  const KeyTable& keys_;
  const uint64_t budget_;
  const std::string folder_;  // where the runs go
  const size_t maxFanIn_;
  ScratchFiles& files_;
  std::vector<std::unique_ptr<ScratchFile>> runs_;
};

// Whether the input whose copy is `bytes` sorts in memory within
// `budget`: its copy, and an entry and its scratch for each line. Sets
// `*mostRecords` to the most records it can hold.
bool sortsInMemory(std::string_view bytes, uint64_t budget, size_t* mostRecords);

}  // namespace qarvel

#endif  // QARVEL_RUNS_RUNS_H_
