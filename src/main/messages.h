// What the tool says to the user when a run fails, on standard output,
// each line ending CR LF: the status line, as it has always read; a second
// line that says in plain words what was wrong; and, where the arguments
// are at fault (-51, -31, -32, -33), the usage text. The texts are
// Shift_JIS bytes, or UTF-8 where standard output is a terminal that shows
// it (standardOutputForm); the second line is Japanese or English, in the
// user's language (userLanguage).
#ifndef QARVEL_MAIN_MESSAGES_H_
#define QARVEL_MAIN_MESSAGES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "keys/keys.h"
#include "platform/platform.h"
#include "reading/input_kind.h"
#include "records/keyed_lines.h"
#include "runs/budget.h"
#include "status/status.h"

namespace qarvel {

// A failure and what its second line names, each item where `status`
// needs it; the others are not looked at.
struct Failure {
  Failure() = default;
  explicit Failure(Status failed, std::string named = {}) : status(failed), path(std::move(named)) {}

  Status status = SUCCESS;
  // The path the status line names, or the setting's value for -52 and
  // -53 (as Argument::path holds a path).
  std::string path;
  size_t count = 0;                // -51: arguments given; -33: keys given
  size_t position = 0;             // -31, -32: the key's argument, from 1
  std::string argument;            //   its text, as Argument::path holds it
  size_t badLetter = 0;            // -32: the index in `argument` of the letter at fault
  const TitleFields* title = nullptr;  // -31: the title's field names
  // -31: how the key missed, where it is near a name; `likeField` is the
  // field it is near for CASE_OR_WIDTH and BLANKS.
  enum class Miss {
    NOWHERE,        // near no field
    CASE_OR_WIDTH,  // a field named alike but for case or width
    BLANKS,         // a field named alike but for blanks or line breaks
    NAME_APART,     // the key has no name, and the next argument names a
                    // field: a blank split the key in two on the command line
    PAST_TITLE,     // a column by position ("#9") past the title's fields
  };
  Miss miss = Miss::NOWHERE;
  std::optional<size_t> likeField;
  std::string nextArgument;        // -31, NAME_APART: as Argument::path holds it
  TitleFault titleFault = TitleFault::NONE;          // -12
  BudgetSetting budget = BudgetSetting::NOT_A_SIZE;  // -52
  uint64_t machineMemory = 0;      // -52: the machine's memory in bytes
  int64_t inputSize = 0;           // -17: the input's size in bytes
  InputKind inputKind = InputKind::WORKBOOK;  // -18: what the input is
  SystemFailure system;            // -11, -12, -14, -21, -22, -23: what the system said
  std::string detail;              // -90: the exception's own text, if any
};

// The failure of key argument `arguments[index]` with `status` (-31, -32
// or -33) against `title`, where parseSortKey gave `badLetter`: with the
// argument, the count of keys, the letter at fault in the argument's path
// form, and for -31 how the key missed, the first that holds of: a column
// past the title, a field named alike but for case or width, one alike but
// for blanks (each by the argument's text, then its other form), the name
// standing apart in the next argument.
Failure keyFailure(Status status, const std::vector<Argument>& arguments, size_t index,
                   const TitleFields& title, size_t badLetter);

// Prints the lines of `failure` to `out` in `form`, its second line in
// `language`. Returns its status.
Status reportFailure(const Failure& failure, OutputFile& out, TextForm form, Language language);

// The same on standard output, in its form and the user's language.
Status reportFailure(const Failure& failure);

// The notes of the number and date keys that read no value in any
// record, as `readings` has them: one line each, that names the key by
// its argument (as Argument::path holds it; key k is arguments[k + 2])
// and shows the first field it could not read, cut short, or says that
// every field was empty. Nothing where no record was read. Printed to
// `out` in `form`, in `language`.
void noteKeysThatReadNothing(const std::vector<Argument>& arguments, const KeyTable& keys,
                             const KeyReadings& readings, OutputFile& out, TextForm form,
                             Language language);

// The same on standard error, which takes UTF-8, in the user's language.
void noteKeysThatReadNothing(const std::vector<Argument>& arguments, const KeyTable& keys,
                             const KeyReadings& readings);

// The second line of `failure` alone (a key refused: -31, -32), on
// standard output in its form and the user's language: the drop mode
// says so of an answer and asks again.
void explainFailure(const Failure& failure);

// The failure `status`, naming `path` where its status line names one,
// with what the system said of the call that failed last
// (lastSystemFailure), on standard output.
Status reportFailure(Status status, const char* path = "");

}  // namespace qarvel

#endif  // QARVEL_MAIN_MESSAGES_H_
