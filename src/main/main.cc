// qarvel input_file output_file key [key ...]
//
// Sorts the data lines of a tab-separated file by up to 10 keys and writes
// the title line and the sorted lines to a new file. Each step returns its
// Failure (messages.h): status 0, or a negative status with what its
// message names and the system's reason; the first failure is reported
// and its status becomes the exit status.
#include <string>
#include <utility>
#include <vector>

#include "keys/keys.h"
#include "main/drop.h"
#include "main/help.h"
#include "main/messages.h"
#include "main/settings.h"
#include "order/order.h"
#include "output/output.h"
#include "output/utf16_output.h"
#include "platform/platform.h"
#include "reading/input_kind.h"
#include "reading/quoting.h"
#include "reading/text_encoding.h"
#include "reading/text_input.h"
#include "reading/utf16.h"
#include "progress/progress.h"
#include "records/records.h"
#include "runs/budget.h"
#include "runs/runs.h"
#include "status/status.h"
#include "texts/texts.h"

using namespace qarvel;

namespace {

// A step's failure `status`, naming `path` where its status line names
// one, with the system's reason for the call that failed (this thread's:
// a step whose call failed on its second thread has handed it here).
Failure failed(Status status, const std::string& path = {}) {
  Failure failure(status, path);
  failure.system = lastSystemFailure();
  return failure;
}

// Writes the title and every line in sorted order to a new file at
// `outputPath`, through `write`, in `encoding`, and puts it at its path
// once it is whole. A run that fails here leaves nothing behind.
template <class Write>
Failure copyPass(const char* outputPath, Encoding encoding, Write write) {
  NewFile outputFile;
  if (!outputFile.create(outputPath)) return failed(ERR_OUTPUT_OPEN, outputPath);
  Utf16Output utf16(outputFile, encoding == Encoding::UTF16BE);
  OutputFile& out = encoding == Encoding::BYTES ? static_cast<OutputFile&>(outputFile) : utf16;
  if (Status status = write(out)) {
    Failure failure = failed(status, outputPath);
    outputFile.discard();
    return failure;
  }
  switch (outputFile.place()) {
    case NewFile::Placing::PLACED: return Failure();
    case NewFile::Placing::WRITE_FAILED: return failed(ERR_OUTPUT_WRITE, outputPath);
    case NewFile::Placing::PATH_TAKEN: return failed(ERR_OUTPUT_OPEN, outputPath);
  }
  return failed(ERR_OUTPUT_WRITE, outputPath);  // not reached
}

// Opens the input at `path` into `file` and finds its encoding: a UTF-16
// file is read in its UTF-8 form and written back as it came. A workbook
// or a PDF is refused.
Failure openInput(const char* path, InputFile& file, Encoding* encoding) {
  if (!file.open(path)) return failed(ERR_INPUT_OPEN, path);
  // A workbook or a PDF is refused before any of it is read as text.
  if (const InputKind kind = inputKindOf(file); kind != InputKind::TEXT) {
    Failure failure(ERR_INPUT_NOT_TEXT, path);
    failure.inputKind = kind;
    return failure;
  }
  *encoding = encodingOf(file);
  if (*encoding != Encoding::BYTES && !Utf16InputFile(file, *encoding == Encoding::UTF16BE).whole()) {
    Failure failure(ERR_INPUT_ENCODING, path);
    failure.inputSize = file.size();
    return failure;
  }
  return Failure();
}

// Takes `input` into memory, and room for its records into `records`,
// where both fit `budget`. False, with nothing held, where they do not, or
// where the memory cannot be had after all (an address space in pieces):
// then the runs serve.
bool takeIntoMemory(HeldInput& input, uint64_t budget, RecordTable* records) {
  // The copy as it will be allocated: of a UTF-16 input, room for its
  // UTF-8 form at its largest (Utf16InputFile::largestSize), 1.5 times
  // its own size.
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

// Reads the title line from `in` into `title` and its field names into
// `fields`, then the key arguments (`arguments` from the third on) into
// `keys`.
Failure readTitleAndKeys(const std::vector<Argument>& arguments, TextInput& in,
                         const Dialect& dialect, LineBuffer* title, TitleFields* fields,
                         KeyTable* keys) {
  TitleFault titleFault;
  if (Status status = readTitleLine(in, title, &titleFault)) {
    Failure failure(status);
    failure.titleFault = titleFault;
    if (status == ERR_TITLE_LINE) failure.system = lastSystemFailure();
    return failure;
  }
  if (!fields->read(*title, dialect)) return failed(ERR_LOAD_MEMORY);
  for (size_t i = 2; i < arguments.size(); ++i) {
    const Argument& key = arguments[i];
    const char* otherForm = key.otherText ? key.otherText->c_str() : nullptr;
    size_t badLetter = 0;
    if (Status status = parseSortKey(key.text.c_str(), *fields, keys, otherForm, &badLetter)) {
      return keyFailure(status, arguments, i, *fields, badLetter);
    }
  }
  return Failure();
}

// The encoding the keys read the input's text in: where one of them is
// a Japanese key, the input's (textEncodingOf); else none is read, and
// the input need not be looked at for it.
TextEncoding textEncodingFor(const KeyTable& keys, RawInputFile& input, Encoding encoding) {
  for (const SortKey& key : keys) {
    if (key.type == KeyType::JAPANESE) return textEncodingOf(input, encoding);
  }
  return TextEncoding::SHIFT_JIS;
}

// What both ways of sorting read: the input and how to read and write it,
// the keys, the title, the output's path.
struct Sort {
  InputFile& inputFile;
  const char* inputPath;
  HeldInput& input;
  TextInput& in;  // just after the title line
  Encoding encoding;
  TextEncoding textEncoding;  // the text's, as the keys read it
  const Dialect& dialect;
  const KeyTable& keys;
  std::string_view title;
  const char* outputPath;
  KeyReadings* readings;  // what the keys' fields gave, as loading saw them
};

// Sorts the records in memory, `records` holding room for them all, and
// writes the output.
Failure sortInMemory(const Sort& sort, RecordTable& records, Progress& progress) {
  if (Status status = loadRecords(sort.in, sort.keys, sort.textEncoding, &records, progress,
                                  sort.readings)) {
    return failed(status);
  }
  sort.inputFile.close();
  if (Status status = checkOutputAbsent(sort.outputPath)) return failed(status, sort.outputPath);
  sortRecords(sort.keys, records, progress);
  // Copy pass: the input is opened again, as a second pass over it would
  // be, though its lines are read back from the copy.
  if (!sort.inputFile.open(sort.inputPath)) return failed(ERR_INPUT_OPEN, sort.inputPath);
  return copyPass(sort.outputPath, sort.encoding, [&](OutputFile& out) {
    return writeSortedOutput(sort.title, records, sort.input, sort.dialect, out, progress);
  });
}

// Sorts the records in runs on disk in `runsFolder` (the output's folder
// where it is empty), a chunk that fits `budget` at a time, and merges
// them into the output.
Failure sortInRuns(const Sort& sort, const std::string& runsFolder, uint64_t budget,
                   Progress& progress) {
  const std::string folder = runsFolder.empty() ? folderOf(sort.outputPath) : runsFolder;
  // A run file that cannot be made names the runs' folder; but where it
  // is the output's folder and missing, the output's fault: it could not
  // be made either.
  auto named = [&](Failure failure) {
    if (failure.status != ERR_RUNS_OPEN) return failure;
    if (runsFolder.empty() && failure.system.kind == SystemFailure::Kind::NOT_FOUND) {
      failure.status = ERR_OUTPUT_OPEN;
    } else {
      failure.path = folder;
    }
    return failure;
  };
  RunSet runs(sort.keys, budget, folder);
  if (Status status = runs.load(sort.in, sort.textEncoding, progress, sort.readings)) {
    return named(failed(status, sort.outputPath));
  }
  sort.inputFile.close();
  if (Status status = checkOutputAbsent(sort.outputPath)) return failed(status, sort.outputPath);
  return named(copyPass(sort.outputPath, sort.encoding, [&](OutputFile& out) {
    return runs.merge(sort.title, out, progress);
  }));
}

// The run, front to back, in steps; returns its status, the first failure
// reported. Reports how far it is to `progress`.
int run(const std::vector<Argument>& arguments, uint64_t budget, bool quoting,
        const std::string& runsFolder, Progress& progress) {
  // A failure's message takes the place of the progress line.
  auto fail = [&](const Failure& failure) {
    progress.clear();
    return reportFailure(failure);
  };
  const char* inputPath = arguments[0].path.c_str();
  const char* outputPath = arguments[1].path.c_str();

  InputFile inputFile;
  Encoding encoding = Encoding::BYTES;
  if (Failure failure = openInput(inputPath, inputFile, &encoding); failure.status) {
    return fail(failure);
  }
  Utf16InputFile utf16(inputFile, encoding == Encoding::UTF16BE);
  HeldInput input(encoding == Encoding::BYTES ? static_cast<RawInputFile&>(inputFile) : utf16);
  // An input that fits the budget with its records is read once, into
  // memory; a larger one front to back, and sorted in runs.
  RecordTable records;
  const bool inMemory = takeIntoMemory(input, budget, &records);

  // A .csv file is comma-separated; quoted fields are read as such unless
  // QARVEL_QUOTING is off.
  const Dialect dialect = dialectOf(inputPath, quoting);
  TextInput in(input, dialect, encoding == Encoding::BYTES ? nullptr : &utf16);
  LineBuffer title;
  TitleFields titleFields;
  KeyTable keys;
  if (Failure failure = readTitleAndKeys(arguments, in, dialect, &title, &titleFields, &keys);
      failure.status) {
    return fail(failure);
  }

  // One encoding for every record of the input, in memory and in runs
  // alike.
  const TextEncoding textEncoding = textEncodingFor(keys, input, encoding);
  KeyReadings readings;
  const Sort sort{inputFile, inputPath, input, in, encoding, textEncoding, dialect, keys,
                  {title.data(), title.size()}, outputPath, &readings};
  const Failure sorted = inMemory ? sortInMemory(sort, records, progress)
                                  : sortInRuns(sort, runsFolder, budget, progress);
  if (sorted.status != SUCCESS) return fail(sorted);
  // A key that read no value sorted nothing: the user is told, and the
  // run stands.
  progress.clear();
  noteKeysThatReadNothing(arguments, keys, readings);
  return SUCCESS;
}

// The settings the run takes from the environment.
struct Settings {
  uint64_t budget = 0;
  bool quoting = true;
  std::string runsFolder;
};

// Reads the settings into `settings`; a setting refused is reported and
// its status returned.
int settle(Settings* settings) {
  const std::optional<std::string> setting = readSetting("QARVEL_MEMORY");
  const MemoryFacts facts = memoryFacts();
  if (BudgetSetting taken = memoryBudget(setting, facts, &settings->budget);
      taken != BudgetSetting::TAKEN) {
    Failure failure(ERR_MEMORY_SETTING, *setting);
    failure.budget = taken;
    failure.machineMemory = facts.totalPhysical;
    return reportFailure(failure);
  }
  const std::optional<std::string> quotingSetting = readSetting("QARVEL_QUOTING");
  if (!parseQuotingSetting(quotingSetting, &settings->quoting)) {
    return reportFailure(ERR_QUOTING_SETTING, quotingSetting->c_str());
  }
  const std::optional<std::string> threadsSetting = readSetting("QARVEL_THREADS");
  bool oneThread;
  if (!parseThreadsSetting(threadsSetting, &oneThread)) {
    return reportFailure(ERR_THREADS_SETTING, threadsSetting->c_str());
  }
  holdToOneThread(oneThread);
  settings->runsFolder = runsFolderSetting(environmentVariable("QARVEL_TEMP"));
  return SUCCESS;
}

// Prints `text` on standard output.
void say(const std::string& text) { writeStandardOutput(text.data(), text.size()); }

// Reads the title of the input at `input` as a run does (openInput, the
// dialect by its name) into `title` and `fields`.
Failure readTitleOf(const Argument& input, bool quoting, LineBuffer* title,
                    TitleFields* fields) {
  const char* inputPath = input.path.c_str();
  InputFile inputFile;
  Encoding encoding = Encoding::BYTES;
  if (Failure failure = openInput(inputPath, inputFile, &encoding); failure.status) {
    return failure;
  }
  Utf16InputFile utf16(inputFile, encoding == Encoding::UTF16BE);
  HeldInput held(encoding == Encoding::BYTES ? static_cast<RawInputFile&>(inputFile) : utf16);
  const Dialect dialect = dialectOf(inputPath, quoting);
  TextInput in(held, dialect, encoding == Encoding::BYTES ? nullptr : &utf16);
  KeyTable none;
  return readTitleAndKeys({input}, in, dialect, title, fields, &none);
}

// Asks for the keys against `fields`, one a line of standard input, until
// an empty line, the end of the input or the tenth key; appends each that
// names a column to `keys`, the arguments' tail. An answer that names
// none is explained, and asked again.
void askForKeys(const Argument& input, const TitleFields& fields, std::vector<Argument>* keys) {
  const TextForm form = standardOutputForm();
  const Language language = userLanguage();
  say(dropText(texts::kDropAsk, form, language, 0) + "\r\n");
  KeyTable table;
  for (;;) {
    if (table.keyCount() == KeyTable::kMaxKeys) {
      say(dropText(texts::kDropKeysFull, form, language, 0) + "\r\n");
      return;
    }
    say(dropText(texts::kDropPrompt, form, language, int64_t{table.keyCount()} + 1));
    const std::optional<Argument> answer = readStandardInputLine();
    if (!answer) {
      say("\r\n");
      return;
    }
    const std::optional<Argument> key = keyArgumentOf(*answer);
    if (!key) return;
    const char* otherForm = key->otherText ? key->otherText->c_str() : nullptr;
    size_t badLetter = 0;
    if (Status status = parseSortKey(key->text.c_str(), fields, &table, otherForm, &badLetter)) {
      const std::vector<Argument> asGiven{input, input, *key};
      explainFailure(keyFailure(status, asGiven, 2, fields, badLetter));
      continue;
    }
    keys->push_back(*key);
  }
}

// qarvel --drop input_file: lists the input's headings, asks for the keys,
// and sorts the input into a new file beside it (drop.h), by the run of
// the command line; says where the output went, or that it failed.
int dropAndRun(const Argument& input, Progress& progress) {
  Settings settings;
  if (int status = settle(&settings)) return status;
  LineBuffer title;
  TitleFields fields;
  if (Failure failure = readTitleOf(input, settings.quoting, &title, &fields); failure.status) {
    return reportFailure(failure);
  }
  const TextForm form = standardOutputForm();
  const Language language = userLanguage();
  say(headingsText(fields, form));
  const std::string outputPath = sortedPathOf(input.path, pathExists);
  std::vector<Argument> arguments{input, Argument{outputPath, outputPath, std::nullopt}};
  askForKeys(input, fields, &arguments);
  if (arguments.size() < 3) {
    say(dropText(texts::kDropNoKeys, form, language, 0) + "\r\n");
    return SUCCESS;
  }
  const int status = run(arguments, settings.budget, settings.quoting, settings.runsFolder,
                         progress);
  say(status == SUCCESS ? dropText(texts::kDropSorted, form, language, 0, outputPath.c_str())
                        : dropText(texts::kDropNotSorted, form, language, status));
  say("\r\n");
  return status;
}

// Reads the arguments and the settings, then runs; returns the status.
int settleAndRun(int argc, char** argv, Progress& progress) {
  const std::vector<Argument> arguments = processArguments(argc, argv);
  if (arguments.size() == 2 && arguments[0].path == "--drop") {
    return dropAndRun(arguments[1], progress);
  }
  if (arguments.size() < 3) {
    Failure failure(ERR_ARGUMENTS);
    failure.count = arguments.size();
    return reportFailure(failure);
  }
  Settings settings;
  if (int status = settle(&settings)) return status;
  return run(arguments, settings.budget, settings.quoting, settings.runsFolder, progress);
}

}  // namespace

int main(int argc, char** argv) {
  prepareProcess();
  // `qarvel --help`, `qarvel --version` and their like, alone.
  if (argc == 2) {
    if (const Question question = questionOf(argv[1]); question != Question::NONE) {
      answer(question);
      return SUCCESS;
    }
  }
  Progress progress = Progress::forStandardError();
  int status;
  try {
    status = settleAndRun(argc, argv, progress);
  } catch (...) {
    // Memory a step could not have where it allocates by `new`: the run
    // ends as every shortage of memory does, its files gone with it. Any
    // other exception is a fault of the tool's own, told as such, with
    // the exception's text where it has one (its ASCII, cut short).
    progress.clear();
    std::string what;
    Failure failure(statusOfException(&what));
    for (char& c : what) {
      if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    }
    failure.detail = std::move(what);
    status = reportFailure(failure);
  }
  progress.clear();
  return status;
}
