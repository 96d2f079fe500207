// qarvel input_file output_file key [key ...]
//
// Sorts the data lines of a tab-separated file by up to 10 keys and writes
// the title line and the sorted lines to a new file. Each step returns 0 or
// a negative status; the first failure is reported and becomes the exit
// status.
#include <cstdint>
#include <vector>

#include "keys/keys.h"
#include "main/messages.h"
#include "main/status.h"
#include "order/order.h"
#include "output/output.h"
#include "platform/platform.h"
#include "platform/text_input.h"
#include "records/records.h"

using namespace qarvel;

namespace {

// The input file, open for one pass at a time; the copy of it that both
// passes read, taken once the file is open; the input read line by line
// in the load pass; the output file. Static, like all of the run's large
// working data: beyond the arguments' few bytes and the output's names,
// nothing is allocated but the copy, where memory allows.
InputFile inputFile;
FileCopy input(inputFile);
TextInput inputStream(input);
NewFile outputStream;

// Writes every line, read back at its offset in sorted order, and puts
// the output at its path once it is whole. A run that fails here leaves
// nothing behind.
Status copyPass() {
  if (Status status = writeSortedOutput(TitleLine, SortEntries.data(), recordCount, input,
                                        outputStream)) {
    outputStream.discard();
    return status;
  }
  switch (outputStream.place()) {
    case NewFile::Placing::PLACED: return SUCCESS;
    case NewFile::Placing::WRITE_FAILED: return ERR_OUTPUT_WRITE;
    case NewFile::Placing::PATH_TAKEN: return ERR_OUTPUT_OPEN;
  }
  return ERR_OUTPUT_WRITE;  // not reached
}

}  // namespace

int main(int argc, char** argv) {
  prepareProcess();
  const std::vector<Argument> arguments = processArguments(argc, argv);
  if (arguments.size() < 3) return reportFailure(ERR_ARGUMENTS);
  const char* inputPath = arguments[0].path.c_str();
  const char* outputPath = arguments[1].path.c_str();

  // Load pass: the title line, the keys, then every data line's record.
  if (!inputFile.open(inputPath)) return reportFailure(ERR_INPUT_OPEN, inputPath);
  input.take();
  if (Status status = readTitleLine(inputStream)) return reportFailure(status);
  keyCount = static_cast<int32_t>(arguments.size()) - 2;
  for (int32_t i = 0; i < keyCount; ++i) {
    const Argument& key = arguments[2 + i];
    const char* otherForm = key.otherText ? key.otherText->c_str() : nullptr;
    if (Status status = parseSortKey(key.text.c_str(), i, otherForm)) {
      return reportFailure(status);
    }
  }
  if (Status status = loadRecords(inputStream)) return reportFailure(status);
  inputFile.close();

  if (Status status = checkOutputAbsent(outputPath)) {
    return reportFailure(status, outputPath);
  }
  sortRecords();

  // Copy pass.
  if (!inputFile.open(inputPath)) return reportFailure(ERR_INPUT_OPEN, inputPath);
  if (!outputStream.create(outputPath)) {
    return reportFailure(ERR_OUTPUT_OPEN, outputPath);
  }
  if (Status status = copyPass()) return reportFailure(status, outputPath);
  return 0;
}
