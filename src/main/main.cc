// qarvel input_file output_file key [key ...]
//
// Sorts the data lines of a tab-separated file by up to 10 keys and writes
// the title line and the sorted lines to a new file. Each step returns 0 or
// a negative status; the first failure is reported (messages.h) and
// becomes the exit status.
#include <vector>

#include "keys/keys.h"
#include "main/messages.h"
#include "main/settings.h"
#include "order/order.h"
#include "output/output.h"
#include "output/utf16_output.h"
#include "platform/platform.h"
#include "reading/quoting.h"
#include "reading/text_input.h"
#include "reading/utf16.h"
#include "progress/progress.h"
#include "records/records.h"
#include "runs/budget.h"
#include "runs/runs.h"
#include "status/status.h"

using namespace qarvel;

namespace {

// Writes the title and every line in sorted order to a new file at
// `outputPath`, through `write`, in `encoding`, and puts it at its path
// once it is whole. A run that fails here leaves nothing behind.
template <class Write>
Status copyPass(const char* outputPath, Encoding encoding, Write write) {
  NewFile outputFile;
  if (!outputFile.create(outputPath)) return ERR_OUTPUT_OPEN;
  Utf16Output utf16(outputFile, encoding == Encoding::UTF16BE);
  OutputFile& out = encoding == Encoding::BYTES ? static_cast<OutputFile&>(outputFile) : utf16;
  if (Status status = write(out)) {
    outputFile.discard();
    return status;
  }
  switch (outputFile.place()) {
    case NewFile::Placing::PLACED: return SUCCESS;
    case NewFile::Placing::WRITE_FAILED: return ERR_OUTPUT_WRITE;
    case NewFile::Placing::PATH_TAKEN: return ERR_OUTPUT_OPEN;
  }
  return ERR_OUTPUT_WRITE;  // not reached
}

// Takes `input` into memory, and room for its records into `records`,
// where both fit `budget`. False, with nothing held, where they do not, or
// where the memory cannot be had after all (an address space in pieces):
// then the runs serve.
bool takeIntoMemory(HeldInput& input, uint64_t budget, RecordTable* records) {
  // The copy as it will be allocated: of a UTF-16 input, room for its
  // UTF-8 form at its largest, 1.5 times its own size.
  const int64_t copySize = input.size();
  size_t mostRecordCount = 0;
  if (copySize >= 0 && static_cast<uint64_t>(copySize) <= budget / 2 && input.take() &&
      sortsInMemory(input.held(0), budget, &mostRecordCount) &&
      records->reserve(mostRecordCount)) {
    return true;
  }
  input.release();
  return false;
}

// What both ways of sorting read: the input and how to read and write it,
// the keys, the title, the output's path.
struct Sort {
  InputFile& inputFile;
  const char* inputPath;
  HeldInput& input;
  TextInput& in;  // just after the title line
  Encoding encoding;
  const Dialect& dialect;
  const KeyTable& keys;
  std::string_view title;
  const char* outputPath;
};

// Sorts the records in memory, `records` holding room for them all, and
// writes the output.
Status sortInMemory(const Sort& sort, RecordTable& records, Progress& progress) {
  if (Status status = loadRecords(sort.in, sort.keys, &records, progress)) return status;
  sort.inputFile.close();
  if (Status status = checkOutputAbsent(sort.outputPath)) return status;
  sortRecords(sort.keys, records, progress);
  // Copy pass: the input is opened again, as a second pass over it would
  // be, though its lines are read back from the copy.
  if (!sort.inputFile.open(sort.inputPath)) return ERR_INPUT_OPEN;
  return copyPass(sort.outputPath, sort.encoding, [&](OutputFile& out) {
    return writeSortedOutput(sort.title, records, sort.input, sort.dialect, out, progress);
  });
}

// Sorts the records in runs on disk beside the output, a chunk that fits
// `budget` at a time, and merges them into the output.
Status sortInRuns(const Sort& sort, uint64_t budget, Progress& progress) {
  RunSet runs(sort.keys, budget, sort.outputPath);
  if (Status status = runs.load(sort.in, progress)) return status;
  sort.inputFile.close();
  if (Status status = checkOutputAbsent(sort.outputPath)) return status;
  return copyPass(sort.outputPath, sort.encoding, [&](OutputFile& out) {
    return runs.merge(sort.title, out, progress);
  });
}

// The run, front to back; returns its status. Reports how far it is to
// `progress`.
int run(const std::vector<Argument>& arguments, uint64_t budget, bool quoting,
        Progress& progress) {
  // A failure's message takes the place of the progress line.
  auto failWith = [&](const Failure& failure) {
    progress.clear();
    return reportFailure(failure);
  };
  const char* inputPath = arguments[0].path.c_str();
  const char* outputPath = arguments[1].path.c_str();
  // A message names the input where it cannot be opened, else the output,
  // whose folder also holds the runs (where the status names a path).
  auto fail = [&](Status status) {
    progress.clear();
    return reportFailure(status, status == ERR_INPUT_OPEN ? inputPath : outputPath);
  };

  // The input, in its encoding: a UTF-16 file is read in its UTF-8 form
  // and written back as it came.
  InputFile inputFile;
  if (!inputFile.open(inputPath)) return fail(ERR_INPUT_OPEN);
  const Encoding encoding = encodingOf(inputFile);
  Utf16InputFile utf16(inputFile, encoding == Encoding::UTF16BE);
  if (encoding != Encoding::BYTES && !utf16.whole()) {
    Failure failure(ERR_INPUT_ENCODING, inputPath);
    failure.inputSize = inputFile.size();
    return failWith(failure);
  }
  HeldInput input(encoding == Encoding::BYTES ? static_cast<RawInputFile&>(inputFile) : utf16);
  // An input that fits the budget with its records is read once, into
  // memory; a larger one front to back, and sorted in runs.
  RecordTable records;
  const bool inMemory = takeIntoMemory(input, budget, &records);

  // The title and the keys. A .csv file is comma-separated; quoted
  // fields are read as such unless QARVEL_QUOTING is off.
  const Dialect dialect = dialectOf(inputPath, quoting);
  TextInput in(input, dialect);
  LineBuffer title;
  TitleFault titleFault;
  if (Status status = readTitleLine(in, &title, &titleFault)) {
    Failure failure(status);
    failure.titleFault = titleFault;
    if (status == ERR_TITLE_LINE) failure.system = lastSystemFailure();
    return failWith(failure);
  }
  TitleFields titleFields;
  if (!titleFields.read(title, dialect)) return fail(ERR_LOAD_MEMORY);
  KeyTable keys;
  for (size_t i = 2; i < arguments.size(); ++i) {
    const Argument& key = arguments[i];
    const char* otherForm = key.otherText ? key.otherText->c_str() : nullptr;
    size_t badLetter = 0;
    if (Status status =
            parseSortKey(key.text.c_str(), titleFields, &keys, otherForm, &badLetter)) {
      return failWith(keyFailure(status, arguments, i, titleFields, badLetter));
    }
  }

  const Sort sort{inputFile, inputPath, input, in, encoding, dialect, keys,
                  {title.data(), title.size()}, outputPath};
  const Status status =
      inMemory ? sortInMemory(sort, records, progress) : sortInRuns(sort, budget, progress);
  return status == SUCCESS ? SUCCESS : fail(status);
}

// Reads the arguments and the settings, then runs; returns the status.
int settleAndRun(int argc, char** argv, Progress& progress) {
  const std::vector<Argument> arguments = processArguments(argc, argv);
  if (arguments.size() < 3) {
    Failure failure(ERR_ARGUMENTS);
    failure.count = arguments.size();
    return reportFailure(failure);
  }
  const std::optional<std::string> setting = readSetting("QARVEL_MEMORY");
  const MemoryFacts facts = memoryFacts();
  uint64_t budget;
  if (BudgetSetting taken = memoryBudget(setting, facts, &budget);
      taken != BudgetSetting::TAKEN) {
    Failure failure(ERR_MEMORY_SETTING, *setting);
    failure.budget = taken;
    failure.machineMemory = facts.totalPhysical;
    return reportFailure(failure);
  }
  const std::optional<std::string> quotingSetting = readSetting("QARVEL_QUOTING");
  bool quoting;
  if (!parseQuotingSetting(quotingSetting, &quoting)) {
    return reportFailure(ERR_QUOTING_SETTING, quotingSetting->c_str());
  }
  const std::optional<std::string> threadsSetting = readSetting("QARVEL_THREADS");
  bool oneThread;
  if (!parseThreadsSetting(threadsSetting, &oneThread)) {
    return reportFailure(ERR_THREADS_SETTING, threadsSetting->c_str());
  }
  holdToOneThread(oneThread);
  return run(arguments, budget, quoting, progress);
}

}  // namespace

int main(int argc, char** argv) {
  prepareProcess();
  Progress progress = Progress::forStandardError();
  int status;
  try {
    status = settleAndRun(argc, argv, progress);
  } catch (...) {
    // Memory a step could not have where it allocates by `new` (nothing
    // else throws): the run ends as every shortage of memory does, its
    // files gone with it.
    progress.clear();
    status = reportFailure(ERR_LOAD_MEMORY);
  }
  progress.clear();
  return status;
}
