// What the tool says to the user: one message line for a failure, then the
// usage text, on standard output, each line ending CR LF. The texts are
// Shift_JIS bytes, or UTF-8 where standard output is a terminal that shows
// it (standardOutputForm).
#ifndef QARVEL_MAIN_MESSAGES_H_
#define QARVEL_MAIN_MESSAGES_H_

#include <cstdint>

#include "status/status.h"
#include "platform/platform.h"

namespace qarvel {

// Prints the usage text, three lines and an empty line, to `out` in `form`.
void printUsage(OutputFile& out, TextForm form);

// Prints the usage text on standard output, in the form it takes.
void printUsage();

// Prints the message line for `status` (with `path` where the message
// names a path), then the usage text (printUsage), to `out` in `form`.
// Returns `status`.
Status reportFailure(Status status, const char* path, OutputFile& out, TextForm form);

// The same on standard output, in the form it takes.
Status reportFailure(Status status, const char* path = "");

}  // namespace qarvel

#endif  // QARVEL_MAIN_MESSAGES_H_
