#include "main/help.h"

#include <string>

#include "texts/texts.h"

namespace qarvel {
namespace {

// Appends `text` in `form` and `language`, each "\n" as CR LF, and a line
// end where `line` asks for one.
void append(std::string* out, const texts::Text& text, TextForm form, Language language,
            bool line) {
  for (const char* p = texts::textIn(text, form, language); *p != '\0'; ++p) {
    if (*p == '\n') out->push_back('\r');
    out->push_back(*p);
  }
  if (line) out->append("\r\n");
}

}  // namespace

Question questionOf(std::string_view argument) {
  if (argument == "/?" || argument == "-h" || argument == "--help") return Question::HELP;
  if (argument == "--version") return Question::VERSION;
  return Question::NONE;
}

std::string helpText(TextForm form, Language language) {
  std::string out;
  // The usage text, Japanese in every language, as after a failure.
  for (const texts::Text& text : {texts::kUsage1, texts::kUsage2, texts::kUsage3, texts::kUsage4}) {
    append(&out, text, form, Language::JAPANESE, false);
  }
  for (const texts::Text& text : {texts::kHelpKeys, texts::kHelpSettings, texts::kHelpMemory,
                                  texts::kHelpQuoting, texts::kHelpThreads, texts::kHelpTemp,
                                  texts::kHelpManual}) {
    append(&out, text, form, language, true);
  }
  return out;
}

std::string versionText() { return std::string("qarvel ") + QARVEL_VERSION + "\r\n"; }

void answer(Question question) {
  const std::string text =
      question == Question::VERSION ? versionText() : helpText(standardOutputForm(), userLanguage());
  writeStandardOutput(text.data(), text.size());
}

}  // namespace qarvel
