#include "main/messages.h"

#include <cstring>
#include <initializer_list>

#include "status/status.h"
#include "platform/platform.h"
#include "platform/utf8.h"

namespace qarvel {
namespace {

// Each text in the two forms standard output may take: Shift_JIS bytes,
// and UTF-8 for a terminal that shows it.
struct Text {
  const char* shiftJis;
  const char* utf8;
};

constexpr Text kArgumentsMessage = {
    "-51:\x88\xF8\x90\x94\x83G\x83\x89\x81[\n",
    "-51:引数エラー\n"};
constexpr Text kMemorySettingMessage = {
    "-52:QARVEL_MEMORY\x90\xDD\x92\xE8\x83G\x83\x89\x81[[%s]\n",
    "-52:QARVEL_MEMORY設定エラー[%s]\n"};
constexpr Text kQuotingSettingMessage = {
    "-53:QARVEL_QUOTING\x90\xDD\x92\xE8\x83G\x83\x89\x81[[%s]\n",
    "-53:QARVEL_QUOTING設定エラー[%s]\n"};
constexpr Text kInputOpenMessage = {
    "-11:\x83" "C\x83\x93\x83v\x83" "b\x83g\x83t\x83@\x83" "C\x83\x8B"
    "\x83I\x81[\x83v\x83\x93\x83G\x83\x89\x81[[%s]\n",
    "-11:インプットファイルオープンエラー[%s]\n"};
constexpr Text kInputEncodingMessage = {
    "-17:\x83" "C\x83\x93\x83v\x83" "b\x83g\x83t\x83@\x83" "C\x83\x8B"
    "\x95\xB6\x8E\x9A\x83R\x81[\x83h\x83G\x83\x89\x81[[%s]\n",
    "-17:インプットファイル文字コードエラー[%s]\n"};
constexpr Text kTitleLineMessage = {
    "%d:\x83^\x83" "C\x83g\x83\x8B\x8Ds\x83`\x83" "F\x83" "b\x83N\x83G"
    "\x83\x89\x81[\n",
    "%d:タイトル行チェックエラー\n"};
constexpr Text kSortKeyMessage = {
    "%d:\x83\x5C\x81[\x83g\x88\xF8\x90\x94\x83`\x83" "F\x83" "b\x83N"
    "\x83G\x83\x89\x81[\n",
    "%d:ソート引数チェックエラー\n"};
constexpr Text kInputCheckMessage = {
    "%d:\x83" "C\x83\x93\x83v\x83" "b\x83g\x83t\x83@\x83" "C\x83\x8B"
    "\x83`\x83" "F\x83" "b\x83N\x83G\x83\x89\x81[\n",
    "%d:インプットファイルチェックエラー\n"};
constexpr Text kOutputExistsMessage = {
    "%d:\x83" "A\x83" "E\x83g\x83v\x83" "b\x83g\x83t\x83@\x83" "C\x83"
    "\x8B\x83`\x83" "F\x83" "b\x83N\x8A\xF9\x91\xB6\x8D\xDD[%s]\n",
    "%d:アウトプットファイルチェック既存在[%s]\n"};
constexpr Text kOutputOpenMessage = {
    "-21:\x83" "A\x83" "E\x83g\x83v\x83" "b\x83g\x83t\x83@\x83" "C\x83"
    "\x8B\x83I\x81[\x83v\x83\x93\x83G\x83\x89\x81[[%s]\n",
    "-21:アウトプットファイルオープンエラー[%s]\n"};
constexpr Text kOutputWriteMessage = {
    "-22:\x83" "A\x83" "E\x83g\x83v\x83" "b\x83g\x83t\x83@\x83" "C\x83"
    "\x8B\x8F\x91\x8D\x9E\x83G\x83\x89\x81[[%s]\n",
    "-22:アウトプットファイル書込エラー[%s]\n"};
constexpr Text kUsage1 = {
    "usage\x81" "F>qarvel input_file output_file {s|l|d}{U|D]\x83t\x83"
    "B\x81[\x83\x8B\x83h\x96\xBC\x81" "E\x81" "E\n",
    "usage：>qarvel input_file output_file {s|l|d}{U|D]フィールド名・・\n"};
constexpr Text kUsage2 = {
    "\x81@\x81@\x81@\x81@\x81@s\x81" "F\x95\xB6\x8E\x9A\x97\xF1\x81" "A"
    "l\x81" "F\x90\xAE\x90\x94\x81" "Ad\x81" "F\x95\x82\x93\xAE\x8F\xAC"
    "\x90\x94\x93_\n",
    "　　　　　s：文字列、l：整数、d：浮動小数点\n"};
constexpr Text kUsage3 = {
    "\x81@\x81@\x81@\x81@\x81@U\x81" "F\x8F\xB8\x8F\x87  \x81" "AD\x81"
    "F\x8D~\x8F\x87\n",
    "　　　　　U：昇順  、D：降順\n"};
constexpr Text kUsage4 = {
    "\n",
    "\n"};

// The message of each status. No default: a status without a message
// does not compile.
Text messageText(Status status) {
  switch (status) {
    case SUCCESS: return {"", ""};
    case ERR_ARGUMENTS: return kArgumentsMessage;
    case ERR_MEMORY_SETTING: return kMemorySettingMessage;
    case ERR_QUOTING_SETTING: return kQuotingSettingMessage;
    case ERR_INPUT_OPEN: return kInputOpenMessage;
    case ERR_TITLE_LINE: return kTitleLineMessage;
    case ERR_INPUT_ENCODING: return kInputEncodingMessage;
    case ERR_KEY_FIELD:
    case ERR_KEY_FORMAT:
    case ERR_KEY_COUNT: return kSortKeyMessage;
    case ERR_LOAD_MEMORY:
    case ERR_LOAD_READ: return kInputCheckMessage;
    case ERR_OUTPUT_EXISTS: return kOutputExistsMessage;
    case ERR_OUTPUT_OPEN: return kOutputOpenMessage;
    case ERR_OUTPUT_WRITE: return kOutputWriteMessage;
  }
  return kInputCheckMessage;  // a value that no step returns
}

// Gathers message texts for `out`, so that a message and the usage text go
// out in few writes, whatever the length of the path they name.
class Printer {
 public:
  Printer(OutputFile& out, TextForm form) : out_(out), form_(form) {}
  ~Printer() { flush(); }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Appends a message text in the printer's form: "%d" becomes `code` in
  // decimal, "%s" `path` as a message shows it, and each "\n" CR LF.
  void format(const Text& text, int32_t code, const char* path) {
    const char* format = form_ == TextForm::UTF8 ? text.utf8 : text.shiftJis;
    for (const char* p = format; *p != '\0'; ++p) {
      if (p[0] == '%' && p[1] == 'd') {
        putNumber(code);
        ++p;
      } else if (p[0] == '%' && p[1] == 's') {
        for (char c : pathForMessage(path, form_)) put(c);
        ++p;
      } else if (p[0] == '\n') {
        put('\r');
        put('\n');
      } else {
        put(p[0]);
      }
    }
  }

  // Appends the usage text.
  void usage() {
    for (const Text& line : {kUsage1, kUsage2, kUsage3, kUsage4}) format(line, 0, "");
  }

 private:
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

  void putNumber(int32_t value) {
    char digits[12];
    int n = 0;
    // In 64 bits, so that the most negative value has a magnitude.
    int64_t magnitude = value < 0 ? -int64_t{value} : value;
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

class StandardOutputFile final : public OutputFile {
 public:
  bool write(const char* data, size_t n) override {
    writeStandardOutput(data, n);
    return true;
  }
};

}  // namespace

void printUsage(OutputFile& out, TextForm form) { Printer(out, form).usage(); }

void printUsage() {
  StandardOutputFile standardOutput;
  printUsage(standardOutput, standardOutputForm());
}

Status reportFailure(Status status, const char* path, OutputFile& out, TextForm form) {
  Printer(out, form).format(messageText(status), status, path);
  printUsage(out, form);
  return status;
}

Status reportFailure(Status status, const char* path) {
  StandardOutputFile standardOutput;
  return reportFailure(status, path, standardOutput, standardOutputForm());
}

}  // namespace qarvel
