#include "progress/progress.h"

#include <utility>

#include "platform/platform.h"
#include "texts/texts.h"

namespace qarvel {
namespace {

// The columns `line` takes on a terminal. Shift_JIS: one a byte (a
// double-byte character is full width, a single-byte one half). UTF-8:
// one for ASCII and other two-byte characters, two for those of three
// bytes or more, which a Japanese text's are.
size_t columnsOf(std::string_view line, TextForm form) {
  if (form == TextForm::SHIFT_JIS) return line.size();
  size_t columns = 0;
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80 || (byte >= 0xC0 && byte < 0xE0)) {
      columns += 1;
    } else if (byte >= 0xE0) {
      columns += 2;
    }
  }
  return columns;
}

}  // namespace

std::string progressLine(Stage stage, uint64_t done, uint64_t total, TextForm form,
                         Language language) {
  const texts::Text* label = nullptr;
  switch (stage) {
    case Stage::READING: label = &texts::kReadingLabel; break;
    case Stage::SORTING: label = &texts::kSortingLabel; break;
    case Stage::MERGING: label = &texts::kMergingLabel; break;
    case Stage::WRITING: label = &texts::kWritingLabel; break;
  }
  std::string line = "qarvel: ";
  if (label != nullptr) line += texts::textIn(*label, form, language);
  if (total > 0) {
    if (done > total) done = total;
    line += ' ';
    line += std::to_string(static_cast<unsigned>(done * 100.0 / static_cast<double>(total)));
    line += '%';
  }
  return line;
}

Progress::Progress(std::function<void(std::string_view)> write, Clock::duration delay,
                   TextForm form, Language language, std::function<Clock::time_point()> now)
    : write_(std::move(write)),
      now_(std::move(now)),
      every_(delay / 10),
      form_(form),
      language_(language) {
  showFrom_ = now_() + delay;
  next_ = showFrom_;
}

Progress Progress::forStandardError() {
  if (!standardErrorIsTerminal()) return Progress();
  return Progress([](std::string_view text) { writeStandardError(text); },
                  std::chrono::seconds(1), standardErrorForm(), userLanguage());
}

void Progress::look(uint64_t done, uint64_t total) {
  const Clock::time_point now = now_();
  if (now < next_) return;
  next_ = now + every_;
  const std::string line = progressLine(stage_, done, total, form_, language_);
  const size_t columns = columnsOf(line, form_);
  // Back to the line's start, the new text, and blanks over what is left
  // of a longer one.
  std::string text(1, '\r');
  text += line;
  if (columns < shown_) text.append(shown_ - columns, ' ');
  write_(text);
  if (columns > shown_) shown_ = columns;
}

void Progress::clear() {
  if (!write_ || shown_ == 0) return;
  std::string blanks(shown_ + 2, ' ');
  blanks.front() = '\r';
  blanks.back() = '\r';
  write_(blanks);
  shown_ = 0;
}

}  // namespace qarvel
