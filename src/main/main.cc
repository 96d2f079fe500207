// qarvel input_file output_file key [key ...]
//
// Sorts the data lines of a tab-separated file by up to 10 keys and writes
// the title line and the sorted lines to a new file. Each step returns 0 or
// a negative status; the first failure is reported and becomes the exit
// status.
#include <cstdint>
#include <memory>

#include "keys/keys.h"
#include "main/messages.h"
#include "main/status.h"
#include "order/order.h"
#include "output/output.h"
#include "platform/platform.h"
#include "platform/text_input.h"
#include "records/records.h"

using namespace qarvel;

int main(int argc, char** argv) {
  if (argc < 4) return reportFailure(ERR_ARGUMENTS);
  const char* inputPath = argv[1];
  const char* outputPath = argv[2];

  // Load pass: the title line, the keys, then every data line's record.
  std::unique_ptr<TextInput> inputStream = TextInput::Open(inputPath);
  if (inputStream == nullptr) return reportFailure(ERR_INPUT_OPEN, inputPath);
  if (int32_t status = readTitleLine(*inputStream)) {
    return reportFailure(status);
  }
  keyCount = argc - 3;
  for (int32_t i = 0; i < keyCount; ++i) {
    if (int32_t status = parseSortKey(argv[3 + i], i)) {
      return reportFailure(status);
    }
  }
  if (int32_t status = loadRecords(*inputStream)) {
    return reportFailure(status);
  }
  inputStream.reset();

  if (int32_t status = checkOutputAbsent(outputPath)) {
    return reportFailure(status, outputPath);
  }
  sortRecords();

  // Copy pass: every line read back at its offset, in sorted order. A run
  // that fails here removes its own partial output.
  inputStream = TextInput::Open(inputPath);
  if (inputStream == nullptr) return reportFailure(ERR_INPUT_OPEN, inputPath);
  std::unique_ptr<OutputFile> outputStream = CreateNewFile(outputPath);
  if (outputStream == nullptr) {
    return reportFailure(ERR_OUTPUT_OPEN, outputPath);
  }
  int32_t status = writeSortedOutput(*inputStream, *outputStream);
  bool closed = outputStream->Close();
  if (status == 0 && !closed) status = ERR_OUTPUT_WRITE;
  if (status != 0) {
    RemoveFile(outputPath);
    return reportFailure(status, outputPath);
  }
  return 0;
}
