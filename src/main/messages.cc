#include "main/messages.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "chars/japanese.h"
#include "chars/unicode.h"
#include "main/likeness.h"
#include "platform/platform.h"
#include "status/status.h"
#include "texts/texts.h"

namespace qarvel {
namespace {

// A status line, the usage text and the ellipsis are Japanese in every
// language; a second line's words are in the user's language.
using texts::Text;
using texts::textIn;

// The message of each status. No default: a status without a message
// does not compile.
Text messageText(Status status) {
  switch (status) {
    case SUCCESS: return {"", "", nullptr};
    case ERR_ARGUMENTS: return texts::kArgumentsMessage;
    case ERR_MEMORY_SETTING: return texts::kMemorySettingMessage;
    case ERR_QUOTING_SETTING: return texts::kQuotingSettingMessage;
    case ERR_THREADS_SETTING: return texts::kThreadsSettingMessage;
    case ERR_INPUT_OPEN: return texts::kInputOpenMessage;
    case ERR_TITLE_LINE: return texts::kTitleLineMessage;
    case ERR_INPUT_ENCODING: return texts::kInputEncodingMessage;
    case ERR_INPUT_NOT_TEXT: return texts::kInputNotTextMessage;
    case ERR_KEY_FIELD:
    case ERR_KEY_FORMAT:
    case ERR_KEY_COUNT: return texts::kSortKeyMessage;
    case ERR_LOAD_MEMORY:
    case ERR_READ: return texts::kInputCheckMessage;
    case ERR_OUTPUT_EXISTS: return texts::kOutputExistsMessage;
    case ERR_OUTPUT_OPEN: return texts::kOutputOpenMessage;
    case ERR_OUTPUT_WRITE: return texts::kOutputWriteMessage;
    case ERR_RUNS_OPEN: return texts::kRunsOpenMessage;
    case ERR_INTERNAL: return texts::kInternalMessage;
  }
  return texts::kInputCheckMessage;  // a value that no step returns
}

// Whether the usage text follows the failure: where the arguments are at
// fault.
bool showsUsage(Status status) {
  return status == ERR_ARGUMENTS || status == ERR_KEY_FIELD || status == ERR_KEY_FORMAT ||
         status == ERR_KEY_COUNT;
}

// The words of the system's reason.
const Text& reasonWords(SystemFailure::Kind kind) {
  using Kind = SystemFailure::Kind;
  switch (kind) {
    case Kind::NONE: return texts::kNoReasonWords;
    case Kind::NOT_FOUND: return texts::kNotFoundWords;
    case Kind::NOT_A_FILE: return texts::kNotAFileWords;
    case Kind::ACCESS_DENIED: return texts::kAccessDeniedWords;
    case Kind::IN_USE: return texts::kInUseWords;
    case Kind::DISK_FULL: return texts::kDiskFullWords;
    case Kind::TOO_LARGE: return texts::kTooLargeWords;
    case Kind::READ_ONLY: return texts::kReadOnlyWords;
    case Kind::PATH_TAKEN: return texts::kPathTakenWords;
    case Kind::NO_MEMORY: return texts::kSystemMemoryWords;
    case Kind::BAD_NAME: return texts::kBadNameWords;
    case Kind::OTHER: return texts::kOtherReasonWords;
  }
  return texts::kOtherReasonWords;
}

// The words of the title line's fault.
const Text& titleWords(TitleFault fault) {
  switch (fault) {
    case TitleFault::NONE:
    case TitleFault::NO_DATA: return texts::kNoDataWords;
    case TitleFault::EMPTY: return texts::kEmptyTitleWords;
    case TitleFault::STARTS_WITH_NUL: return texts::kNulTitleWords;
    case TitleFault::NO_LINE_END: return texts::kNoLineEndWords;
    case TitleFault::READ_FAILED: return texts::kTitleReadWords;
  }
  return texts::kEmptyTitleWords;
}

// The words of a QARVEL_MEMORY setting refused.
const Text& budgetWords(BudgetSetting setting) {
  switch (setting) {
    case BudgetSetting::TAKEN:
    case BudgetSetting::NOT_A_SIZE: return texts::kMemoryNotASizeWords;
    case BudgetSetting::ZERO: return texts::kMemoryZeroWords;
    case BudgetSetting::ABOVE_MEMORY: return texts::kMemoryAboveWords;
  }
  return texts::kMemoryNotASizeWords;
}

// What fills a second line's words.
struct Values {
  int64_t number = 0;           // %n
  int64_t limit = 0;            // %k
  std::string_view argument;    // %a, as Argument::path holds it
  std::string_view name;        // %f, likewise
  std::string_view letter;      // %c, likewise
  const TitleFields* title = nullptr;  // %l
  std::string_view like;        // %m, as the input holds it
  SystemFailure system;         // %r
  std::string_view detail;      // %r in its place where not empty, ASCII
  const Text* kind = nullptr;   // %t
  std::string_view field;       // %v, as the input holds it
};

// The most bytes of a name shown, and of the title's names together.
constexpr size_t kNameShown = 60;
constexpr size_t kNamesShown = 100;

// The length of the character that starts `text`, in `form`: UTF-8, or
// Shift_JIS bytes; 1 where no character starts there.
size_t characterLength(std::string_view text, TextForm form) {
  if (form == TextForm::UTF8) return std::max<size_t>(utf8CharacterLength(text), 1);
  return std::min<size_t>(chars::isShiftJisLead(static_cast<unsigned char>(text[0])) ? 2 : 1,
                          text.size());
}

// Gathers message texts for `out`, so that a message and the usage text go
// out in few writes, whatever the length of the path they name.
class Printer {
 public:
  Printer(OutputFile& out, TextForm form) : out_(out), form_(form) {}
  ~Printer() { flush(); }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Appends a status line's text in the printer's form: "%d" becomes
  // `code` in decimal, "%s" `path` as a message shows it, and each "\n"
  // CR LF.
  void format(const Text& text, int32_t code, const char* path) {
    const char* format = textIn(text, form_, Language::JAPANESE);
    for (const char* p = format; *p != '\0'; ++p) {
      if (p[0] == '%' && p[1] == 'd') {
        putNumber(code);
        ++p;
      } else if (p[0] == '%' && p[1] == 's') {
        for (char c : pathForMessage(path, form_)) put(c);
        ++p;
      } else {
        putByte(p[0]);
      }
    }
  }

  // Appends `words` in `language` and the printer's form, filled from
  // `values`, as one line.
  void line(const Text& words, Language language, const Values& values) {
    fill(words, language, values);
    putByte('\n');
  }

  // Appends the usage text.
  void usage() {
    for (const Text& line : {texts::kUsage1, texts::kUsage2, texts::kUsage3, texts::kUsage4}) {
      format(line, 0, "");
    }
  }

 private:
  void fill(const Text& words, Language language, const Values& values) {
    const char* text = textIn(words, form_, language);
    for (const char* p = text; *p != '\0'; ++p) {
      if (p[0] != '%' || p[1] == '\0') {
        put(p[0]);
        continue;
      }
      switch (*++p) {
        case 'n': putNumber(values.number); break;
        case 'k': putNumber(values.limit); break;
        case 'a': putCut(pathForMessage(std::string(values.argument).c_str(), form_), kNameShown); break;
        case 'f': putCut(pathForMessage(std::string(values.name).c_str(), form_), kNameShown); break;
        case 'c': putCut(pathForMessage(std::string(values.letter).c_str(), form_), kNameShown); break;
        case 'm': putCut(inputTextForMessage(values.like, form_), kNameShown); break;
        case 'v': putCut(inputTextForMessage(values.field, form_), kNameShown); break;
        case 't':
          if (values.kind != nullptr) fill(*values.kind, language, {});
          break;
        case 'l': putNames(*values.title, language); break;
        case 'r': {
          if (!values.detail.empty()) {
            putCut(values.detail, kNameShown);
            break;
          }
          Values reason;
          reason.number = values.system.code;
          fill(reasonWords(values.system.kind), language, reason);
          break;
        }
        default: put('%'); put(*p); break;
      }
    }
  }

  // Appends `text` (in the printer's form), at most `most` bytes of it in
  // whole characters and an ellipsis where it is cut, so that the line
  // stays one: a line break (LF, CR LF or CR) shows as texts::kLineBreakMark, as a
  // heading of two lines in its cell has one, and any other control
  // character as a blank.
  void putCut(std::string_view text, size_t most) {
    size_t shown = 0;
    while (shown < text.size()) {
      const size_t length = characterLength(text.substr(shown), form_);
      if (shown + length > most) {
        putText(texts::kEllipsis);
        return;
      }
      for (size_t i = shown; i < shown + length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (byte == '\r' || byte == '\n') {
          putText(texts::kLineBreakMark);
        } else {
          put(byte < 0x20 || byte == 0x7F ? ' ' : text[i]);
        }
      }
      shown += length;
    }
  }

  // Appends the names of `title`, the first ones that fit kNamesShown
  // bytes, and an ellipsis for the rest.
  void putNames(const TitleFields& title, Language language) {
    size_t used = 0;
    for (size_t f = 0; f < title.size(); ++f) {
      const std::string name = inputTextForMessage(title[f], form_);
      const size_t length = std::min(name.size(), kNameShown);
      if (f > 0 && used + length > kNamesShown) {
        putText(texts::kEllipsis);
        return;
      }
      if (f > 0) fill(texts::kListSeparatorWords, language, {});
      putCut(name, kNameShown);
      used += length + 2;
    }
  }

  void putText(const Text& text) {
    for (const char* p = textIn(text, form_, Language::JAPANESE); *p != '\0'; ++p) {
      put(*p);
    }
  }

  // A byte of a text, "\n" as CR LF.
  void putByte(char c) {
    if (c == '\n') put('\r');
    put(c);
  }

  void put(char c) {
    if (used_ == sizeof buffer_) flushWholeCharacters();
    buffer_[used_++] = c;
  }

  // Writes the buffer but for a character cut at its end, which stays: a
  // UTF-8 text goes out in whole characters.
  void flushWholeCharacters() {
    size_t keep = 0;
    if (form_ == TextForm::UTF8) {
      // Back over continuation bytes to the lead byte of the last character.
      while (keep < 4 && keep < used_ && (buffer_[used_ - 1 - keep] & 0xC0) == 0x80) ++keep;
      // A byte that starts no character goes out as it is.
      const size_t length =
          utf8SequenceLength(static_cast<unsigned char>(buffer_[used_ - 1 - keep]));
      keep = length > keep + 1 ? keep + 1 : 0;
    }
    used_ -= keep;
    flush();
    std::memmove(buffer_, buffer_ + sizeof buffer_ - keep, keep);
    used_ = keep;
  }

  void putNumber(int64_t value) {
    char digits[24];
    int n = 0;
    // Unsigned, so that the most negative value has a magnitude.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0) put('-');
    while (n > 0) put(digits[--n]);
  }

  // A failed write is ignored: the run's status stands.
  void flush() {
    out_.write(buffer_, used_);
    used_ = 0;
  }

  OutputFile& out_;
  const TextForm form_;
  size_t used_ = 0;
  char buffer_[4096];
};

// The second line of `failure`: its words and what fills them.
void explain(const Failure& failure, Language language, Printer& printer) {
  Values values;
  values.system = failure.system;
  switch (failure.status) {
    case SUCCESS: return;
    case ERR_ARGUMENTS:
      values.number = static_cast<int64_t>(failure.count);
      return printer.line(texts::kArgumentCountWords, language, values);
    case ERR_MEMORY_SETTING:
      values.number = static_cast<int64_t>(failure.machineMemory >> 20);
      return printer.line(budgetWords(failure.budget), language, values);
    case ERR_QUOTING_SETTING: return printer.line(texts::kQuotingWords, language, values);
    case ERR_THREADS_SETTING: return printer.line(texts::kThreadsWords, language, values);
    case ERR_INPUT_OPEN: return printer.line(texts::kInputOpenWords, language, values);
    case ERR_TITLE_LINE: return printer.line(titleWords(failure.titleFault), language, values);
    case ERR_INPUT_ENCODING:
      values.number = failure.inputSize;
      return printer.line(texts::kOddUtf16Words, language, values);
    case ERR_INPUT_NOT_TEXT:
      return printer.line(
          failure.inputKind == InputKind::PDF ? texts::kPdfWords : texts::kWorkbookWords,
          language, values);
    case ERR_KEY_FIELD:
    case ERR_KEY_FORMAT:
    case ERR_KEY_COUNT: break;
    case ERR_LOAD_MEMORY: return printer.line(texts::kNoMemoryWords, language, values);
    case ERR_READ: return printer.line(texts::kReadWords, language, values);
    case ERR_OUTPUT_EXISTS: return printer.line(texts::kOutputExistsWords, language, values);
    case ERR_OUTPUT_OPEN: return printer.line(texts::kOutputOpenWords, language, values);
    case ERR_OUTPUT_WRITE: return printer.line(texts::kOutputWriteWords, language, values);
    case ERR_RUNS_OPEN: return printer.line(texts::kRunsOpenWords, language, values);
    case ERR_INTERNAL:  // no system call's failure: the exception's text, if any
      values.system = {};
      values.detail = failure.detail;
      return printer.line(texts::kInternalWords, language, values);
  }
  // A key at fault.
  const std::string_view argument = failure.argument;
  values.number = static_cast<int64_t>(failure.position);
  values.argument = argument;
  if (failure.status == ERR_KEY_COUNT) {
    values.number = static_cast<int64_t>(failure.count);
    values.limit = KeyTable::kMaxKeys;
    return printer.line(texts::kKeyCountWords, language, values);
  }
  if (failure.status == ERR_KEY_FORMAT) {
    if (failure.badLetter >= argument.size()) {
      return printer.line(texts::kKeyShortWords, language, values);
    }
    // The whole character at fault, where it is not ASCII.
    const std::string_view rest = argument.substr(failure.badLetter);
    values.letter = rest.substr(0, characterLength(rest, TextForm::UTF8));
    return printer.line(failure.badLetter == 0 ? texts::kKeyTypeWords : texts::kKeyOrderWords,
                        language, values);
  }
  KeyLetters letters;
  values.name = readKeyLetters(argument, &letters) == SUCCESS ? argument.substr(letters.nameStart)
                                                               : std::string_view();
  values.title = failure.title;
  using Miss = Failure::Miss;
  if (failure.miss == Miss::NAME_APART) {
    values.name = failure.nextArgument;
    return printer.line(texts::kKeyNameApartWords, language, values);
  }
  if (failure.miss == Miss::PAST_TITLE && failure.title != nullptr) {
    values.limit = static_cast<int64_t>(failure.title->size());
    return printer.line(texts::kKeyColumnWords, language, values);
  }
  if (failure.likeField && failure.title != nullptr) {
    values.like = (*failure.title)[*failure.likeField];
    return printer.line(
        failure.miss == Miss::BLANKS ? texts::kKeyFieldBlankWords : texts::kKeyFieldLikeWords,
        language, values);
  }
  static const TitleFields kNoFields;
  if (values.title == nullptr) values.title = &kNoFields;
  printer.line(texts::kKeyFieldWords, language, values);
}

class StandardOutputFile final : public OutputFile {
 public:
  bool write(const char* data, size_t n) override {
    writeStandardOutput(data, n);
    return true;
  }
};

class StandardErrorFile final : public OutputFile {
 public:
  bool write(const char* data, size_t n) override {
    writeStandardError({data, n});
    return true;
  }
};

}  // namespace

void explainFailure(const Failure& failure) {
  StandardOutputFile out;
  Printer printer(out, standardOutputForm());
  explain(failure, userLanguage(), printer);
}

Failure keyFailure(Status status, const std::vector<Argument>& arguments, size_t index,
                   const TitleFields& title, size_t badLetter) {
  Failure failure(status);
  failure.count = arguments.size() - 2;
  failure.position = index + 1;
  failure.argument = arguments[index].path;
  failure.badLetter = badLetter;
  failure.title = &title;
  const Argument& key = arguments[index];
  // The letter at fault as the message shows the argument: its path form,
  // whose full-width letters may be longer than its text's.
  KeyLetters letters;
  if (status == ERR_KEY_FORMAT) readKeyLetters(key.path, &letters, &failure.badLetter);
  if (status != ERR_KEY_FIELD) return failure;

  // The name in each form the argument has.
  std::vector<std::string_view> names;
  for (const std::string* form : {&key.text, key.otherText ? &*key.otherText : nullptr}) {
    if (form != nullptr && readKeyLetters(*form, &letters) == SUCCESS) {
      names.push_back(std::string_view(*form).substr(letters.nameStart));
    }
  }
  if (names.empty()) return failure;
  using Miss = Failure::Miss;
  if (columnNumberOf(names[0])) {
    failure.miss = Miss::PAST_TITLE;
    return failure;
  }
  for (auto [alike, miss] : {std::pair(&likeNamedField, Miss::CASE_OR_WIDTH),
                             std::pair(&blankLikeField, Miss::BLANKS)}) {
    for (std::string_view name : names) {
      if (!failure.likeField) failure.likeField = alike(title, name);
    }
    if (failure.likeField) {
      failure.miss = miss;
      return failure;
    }
  }
  // "sU 氏名" unquoted: the letters alone, and the name as the next
  // argument.
  if (withoutBlanks(names[0]).empty() && index + 1 < arguments.size()) {
    const Argument& next = arguments[index + 1];
    const std::optional<std::string_view> otherName =
        next.otherText ? std::optional<std::string_view>(*next.otherText) : std::nullopt;
    if (fieldNamed(title, next.text, otherName) != 0) {
      failure.miss = Miss::NAME_APART;
      failure.nextArgument = next.path;
    }
  }
  return failure;
}


void noteKeysThatReadNothing(const std::vector<Argument>& arguments, const KeyTable& keys,
                             const KeyReadings& readings, OutputFile& out, TextForm form,
                             Language language) {
  if (!readings.sawRecords()) return;
  Printer printer(out, form);
  for (int32_t k = 0; k < keys.keyCount(); ++k) {
    if (readings.readAny(k)) continue;
    Values values;
    values.argument = arguments[static_cast<size_t>(k) + 2].path;
    values.kind = keys[k].type == KeyType::DATE ? &texts::kDateWords : &texts::kNumberWords;
    values.field = readings.unreadField(k);
    printer.line(values.field.empty() ? texts::kKeyAllEmptyWords : texts::kKeyReadNothingWords, language,
                 values);
  }
}

void noteKeysThatReadNothing(const std::vector<Argument>& arguments, const KeyTable& keys,
                             const KeyReadings& readings) {
  StandardErrorFile standardError;
  noteKeysThatReadNothing(arguments, keys, readings, standardError, standardErrorForm(),
                          userLanguage());
}

Status reportFailure(const Failure& failure, OutputFile& out, TextForm form, Language language) {
  Printer printer(out, form);
  printer.format(messageText(failure.status), failure.status, failure.path.c_str());
  explain(failure, language, printer);
  if (showsUsage(failure.status)) printer.usage();
  return failure.status;
}

Status reportFailure(const Failure& failure) {
  StandardOutputFile standardOutput;
  return reportFailure(failure, standardOutput, standardOutputForm(), userLanguage());
}

Status reportFailure(Status status, const char* path) {
  Failure failure(status, path);
  failure.system = lastSystemFailure();
  return reportFailure(failure);
}

}  // namespace qarvel
