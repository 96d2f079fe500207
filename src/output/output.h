// The output steps: refusing an existing output path, and writing the
// title line and the sorted lines.
#ifndef QARVEL_OUTPUT_OUTPUT_H_
#define QARVEL_OUTPUT_OUTPUT_H_

#include <cstdint>

#include "platform/platform.h"
#include "platform/text_input.h"

namespace qarvel {

// Returns 0 when nothing exists at `path`, else ERR_OUTPUT_EXISTS. Creates,
// opens and changes nothing.
int32_t checkOutputAbsent(const char* path);

// Writes TitleLine, then the text of each record in the order of the
// sorted SortEntries (read back from `in` at its line offset), each
// followed by CR LF. Returns 0, ERR_COPY_READ when a record's text no
// longer reads back whole, or ERR_OUTPUT_WRITE when a write fails. Opens
// and closes nothing; on a failure the output holds a part of the lines.
int32_t writeSortedOutput(ReadBack& in, OutputFile& out);

}  // namespace qarvel

#endif  // QARVEL_OUTPUT_OUTPUT_H_
