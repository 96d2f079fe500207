#include "progress/progress.h"

#include <utility>

#include "platform/platform.h"

namespace qarvel {

std::string progressLine(Stage stage, uint64_t done, uint64_t total) {
  std::string line = "qarvel: ";
  switch (stage) {
    case Stage::READING: line += "reading"; break;
    case Stage::SORTING: line += "sorting"; break;
    case Stage::MERGING: line += "merging"; break;
    case Stage::WRITING: line += "writing"; break;
  }
  if (total > 0) {
    if (done > total) done = total;
    line += ' ';
    line += std::to_string(static_cast<unsigned>(done * 100.0 / static_cast<double>(total)));
    line += '%';
  }
  return line;
}

Progress::Progress(std::function<void(std::string_view)> write, Clock::duration delay,
                   std::function<Clock::time_point()> now)
    : write_(std::move(write)), now_(std::move(now)), every_(delay / 10) {
  showFrom_ = now_() + delay;
  next_ = showFrom_;
}

Progress Progress::forStandardError() {
  if (!standardErrorIsTerminal()) return Progress();
  return Progress([](std::string_view text) { writeStandardError(text); },
                  std::chrono::seconds(1));
}

void Progress::look(uint64_t done, uint64_t total) {
  const Clock::time_point now = now_();
  if (now < next_) return;
  next_ = now + every_;
  const std::string line = progressLine(stage_, done, total);
  // Back to the line's start, the new text, and blanks over what is left
  // of a longer one.
  std::string text(1, '\r');
  text += line;
  if (line.size() < shown_) text.append(shown_ - line.size(), ' ');
  write_(text);
  if (line.size() > shown_) shown_ = line.size();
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
