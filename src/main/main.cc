// qarvel input_file output_file key [key ...]
//
// Sorts the data lines of a tab-separated file by up to 10 keys and writes
// the title line and the sorted lines to a new file. Each step returns 0 or
// a negative status; the first failure is reported (messages.h) and
// becomes the exit status.
#include <new>
#include <vector>

#include "keys/keys.h"
#include "main/messages.h"
#include "main/settings.h"
#include "order/order.h"
#include "output/output.h"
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

// The run, front to back; returns its status. Reports how far it is to
// `progress`.
int run(const std::vector<Argument>& arguments, uint64_t budget, bool quoting,
        Progress& progress) {
  // A failure's message takes the place of the progress line.
  auto fail = [&](Status status, const char* path = "") {
    progress.clear();
    return reportFailure(status, path);
  };
  auto failWith = [&](const Failure& failure) {
    progress.clear();
    return reportFailure(failure);
  };
  const char* inputPath = arguments[0].path.c_str();
  const char* outputPath = arguments[1].path.c_str();

  // Load pass. An input that fits the memory budget with its records is
  // read once, into memory, and both passes read that copy; a larger one
  // is read front to back and sorted in runs.
  InputFile inputFile;
  if (!inputFile.open(inputPath)) return fail(ERR_INPUT_OPEN, inputPath);
  // A UTF-16 file is read in its UTF-8 form and written back as it came.
  const Encoding encoding = encodingOf(inputFile);
  const bool bigEndian = encoding == Encoding::UTF16BE;
  Utf16InputFile utf16(inputFile, bigEndian);
  if (encoding != Encoding::BYTES && !utf16.whole()) {
    Failure failure(ERR_INPUT_ENCODING, inputPath);
    failure.inputSize = inputFile.size();
    return failWith(failure);
  }
  FileCopy input(encoding == Encoding::BYTES ? static_cast<RawInputFile&>(inputFile) : utf16);
  // Where memory for the copy or the records cannot be had after all (an
  // address space in pieces), the runs serve.
  RecordTable records;
  size_t mostRecordCount = 0;
  // The copy as it will be allocated: of a UTF-16 input, room for its
  // UTF-8 form at its largest, 1.5 times its own size.
  const int64_t copySize = input.size();
  const bool inMemory = copySize >= 0 && static_cast<uint64_t>(copySize) <= budget / 2 &&
                        input.take() && sortsInMemory(input.held(0), budget, &mostRecordCount) &&
                        records.reserve(mostRecordCount);
  if (!inMemory) input.release();
  // A .csv file is comma-separated; quoted fields are read as such
  // unless QARVEL_QUOTING is off.
  const Dialect dialect = dialectOf(inputPath, quoting);
  TextInput inputStream(input, dialect);
  LineBuffer title;
  TitleFault titleFault;
  if (Status status = readTitleLine(inputStream, &title, &titleFault)) {
    if (status != ERR_TITLE_LINE) return fail(status);
    Failure failure(status);
    failure.titleFault = titleFault;
    failure.system = lastSystemFailure();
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
  const std::string_view titleText(title.data(), title.size());

  if (!inMemory) {
    RunSet runs(keys, budget, outputPath);
    if (Status status = runs.load(inputStream, progress)) {
      return fail(status, outputPath);
    }
    inputFile.close();
    if (Status status = checkOutputAbsent(outputPath)) return fail(status, outputPath);
    if (!inputFile.open(inputPath)) return fail(ERR_INPUT_OPEN, inputPath);
    if (Status status = copyPass(outputPath, encoding, [&](OutputFile& out) {
          return runs.merge(titleText, out, progress);
        })) {
      return fail(status, outputPath);
    }
    return SUCCESS;
  }

  if (Status status = loadRecords(inputStream, keys, &records, progress)) {
    return fail(status);
  }
  inputFile.close();

  if (Status status = checkOutputAbsent(outputPath)) {
    return fail(status, outputPath);
  }
  sortRecords(keys, records, progress);

  // Copy pass: the input is opened again, as the run's second pass does,
  // though its lines are read back from the copy.
  if (!inputFile.open(inputPath)) return fail(ERR_INPUT_OPEN, inputPath);
  if (Status status = copyPass(outputPath, encoding, [&](OutputFile& out) {
        return writeSortedOutput(titleText, records, input, dialect, out, progress);
      })) {
    return fail(status, outputPath);
  }
  return SUCCESS;
}

// Reads the arguments and the settings, then runs; returns the status.
int settleAndRun(int argc, char** argv, Progress& progress) {
  const std::vector<Argument> arguments = processArguments(argc, argv);
  if (arguments.size() < 3) {
    Failure failure(ERR_ARGUMENTS);
    failure.count = arguments.size();
    return reportFailure(failure);
  }
  const std::optional<std::string> setting = environmentVariable("QARVEL_MEMORY");
  const MemoryFacts facts = memoryFacts();
  uint64_t budget;
  if (BudgetSetting taken = memoryBudget(setting, facts, &budget);
      taken != BudgetSetting::TAKEN) {
    Failure failure(ERR_MEMORY_SETTING, *setting);
    failure.budget = taken;
    failure.machineMemory = facts.totalPhysical;
    return reportFailure(failure);
  }
  const std::optional<std::string> quotingSetting = environmentVariable("QARVEL_QUOTING");
  bool quoting;
  if (!parseQuotingSetting(quotingSetting, &quoting)) {
    return reportFailure(ERR_QUOTING_SETTING, quotingSetting->c_str());
  }
  const std::optional<std::string> threadsSetting = environmentVariable("QARVEL_THREADS");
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
