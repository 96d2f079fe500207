// What the tool says to the user: one message line for a failure, then the
// usage text, all in Shift_JIS on standard output, each line ending CR LF.
#ifndef QARVEL_MAIN_MESSAGES_H_
#define QARVEL_MAIN_MESSAGES_H_

#include <cstdint>
#include <string>

namespace qarvel {

// Expands a message text: "%d" becomes `code` in decimal, "%s" the bytes
// of `path` as they are, and each "\n" of the text CR LF.
std::string formatMessage(const char* format, int32_t code, const char* path);

// Prints the usage text: three lines and an empty line.
void printUsage();

// Prints the message for `status` (with `path` where it names a path),
// then the usage text. Returns `status`.
int32_t reportFailure(int32_t status, const char* path);

}  // namespace qarvel

#endif  // QARVEL_MAIN_MESSAGES_H_
