// Where a long run is, on one line of standard error when that is a
// terminal: the stage (reading, sorting, merging, writing), named in the
// user's language as the messages' second lines are, and how far through
// that stage it is, the figure starting again at 0 in each. Shown once a
// run has taken about a second, cleared at the end; never when standard
// error is redirected.
#ifndef QARVEL_PROGRESS_PROGRESS_H_
#define QARVEL_PROGRESS_PROGRESS_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace qarvel {

enum class Stage { READING, SORTING, MERGING, WRITING };

// The line shown for `stage`, `done` of `total` through it (no figure
// where `total` is 0), its label in `language` and `form`.
std::string progressLine(Stage stage, uint64_t done, uint64_t total, TextForm form,
                         Language language);

class Progress {
 public:
  using Clock = std::chrono::steady_clock;

  // Shows nothing.
  Progress() = default;

  // Shows its line through `write` once `delay` has passed since it was
  // made, by the time `now` tells, and again at most every tenth of
  // that; `write` is given the text that replaces the line, in `form`
  // and `language`.
  Progress(std::function<void(std::string_view)> write, Clock::duration delay, TextForm form,
           Language language, std::function<Clock::time_point()> now = Clock::now);

  // On standard error where it is a terminal, after about a second, in its
  // form (standardErrorForm) and the user's language; else nothing.
  static Progress forStandardError();

  ~Progress() { clear(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Notes that the run is in `stage`, `done` of `total` through it. Cheap:
  // it looks at the clock only now and then, and at once when the stage
  // changes.
  void report(Stage stage, uint64_t done, uint64_t total) {
    if (!write_) return;
    if (stage == stage_ && --countdown_ > 0) return;
    countdown_ = kCallsBetweenLooks;
    stage_ = stage;
    look(done, total);
  }

  // Takes the line away, if one is shown.
  void clear();

 private:
  static constexpr int kCallsBetweenLooks = 4096;

  void look(uint64_t done, uint64_t total);

  std::function<void(std::string_view)> write_;
  std::function<Clock::time_point()> now_;
  Clock::time_point showFrom_;
  Clock::time_point next_;
  Clock::duration every_{};
  TextForm form_ = TextForm::UTF8;
  Language language_ = Language::ENGLISH;
  Stage stage_ = Stage::READING;
  int countdown_ = kCallsBetweenLooks;
  size_t shown_ = 0;  // columns of the line on the terminal
};

}  // namespace qarvel

#endif  // QARVEL_PROGRESS_PROGRESS_H_
