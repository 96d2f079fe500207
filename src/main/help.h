// What the tool prints when asked about itself, with one argument alone:
// `/?`, `-h` or `--help` print the usage text, the key letters, the
// settings and where the manual is; `--version` prints "qarvel" and the
// version. On standard output, in its form (standardOutputForm), each
// line ending CR LF as the messages' do; the lines beside the usage text
// in the user's language.
#ifndef QARVEL_MAIN_HELP_H_
#define QARVEL_MAIN_HELP_H_

#include <string_view>

#include "platform/platform.h"

namespace qarvel {

enum class Question { NONE, HELP, VERSION };

// What `argument`, given alone, asks; NONE for anything else.
Question questionOf(std::string_view argument);

// The help's text in `form`, its lines beside the usage text in `language`.
std::string helpText(TextForm form, Language language);

// The version's line: "qarvel 1.1.0" and CR LF.
std::string versionText();

// Prints the answer to `question` (not NONE) on standard output.
void answer(Question question);

}  // namespace qarvel

#endif  // QARVEL_MAIN_HELP_H_
