// The output steps: refusing an existing output path, and writing the
// title line and the sorted lines.
#ifndef QARVEL_OUTPUT_OUTPUT_H_
#define QARVEL_OUTPUT_OUTPUT_H_

#include <cstdint>

#include "main/status.h"
#include "platform/platform.h"
#include "platform/text_input.h"
#include "records/sort_entry.h"

namespace qarvel {

// Returns 0 when nothing exists at `path`, else ERR_OUTPUT_EXISTS. Creates,
// opens and changes nothing.
Status checkOutputAbsent(const char* path);

// Writes `title`, then the text of the line of each of the `count` sorted
// `entries` in turn (read back from `in` at its line offset), each
// followed by CR LF. Returns 0, ERR_COPY_READ when a line no longer reads
// back whole, or ERR_OUTPUT_WRITE when a write fails. Opens and closes
// nothing; on a failure the output holds a part of the lines.
Status writeSortedOutput(const char* title, const SortEntry* entries, int32_t count,
                         FileCopy& in, OutputFile& out);

}  // namespace qarvel

#endif  // QARVEL_OUTPUT_OUTPUT_H_
