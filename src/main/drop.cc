#include "main/drop.h"

#include <vector>

#include "chars/japanese.h"
#include "chars/unicode.h"
#include "texts/texts.h"

namespace qarvel {
namespace {

// Whether every character of `text` is whole, valid UTF-8.
bool isUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t length = utf8CharacterLength(text.substr(i));
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// The characters of `text`, as the offsets where each starts, and its end.
std::vector<size_t> characterStarts(std::string_view text) {
  const bool utf8 = isUtf8(text);
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size();) {
    starts.push_back(i);
    size_t length = 1;
    if (utf8) {
      length = utf8CharacterLength(text.substr(i));
    } else if (chars::isShiftJisLead(static_cast<unsigned char>(text[i])) &&
               i + 1 < text.size()) {
      length = 2;
    }
    i += length;
  }
  starts.push_back(text.size());
  return starts;
}

// The ASCII character that the whole of `word` stands for (itself, or its
// full-width form); 0 where it is no such single character.
char asciiOf(std::string_view word) {
  if (word.size() == 1) return static_cast<unsigned char>(word[0]) < 0x80 ? word[0] : 0;
  const chars::Narrow narrow = chars::narrowAt(word.data(), word.size());
  return narrow.length == static_cast<int>(word.size()) ? narrow.ascii : 0;
}

bool isBlank(std::string_view character) {
  const char ascii = asciiOf(character);
  return ascii == ' ' || ascii == '\t';
}

// Whether `word` is one of the blank-separated words of `words`, in its
// UTF-8 or its Shift_JIS form.
bool isOneOf(std::string_view word, const texts::Text& words) {
  for (std::string_view list : {std::string_view(words.utf8), std::string_view(words.shiftJis)}) {
    while (!list.empty()) {
      const size_t blank = list.find(' ');
      if (list.substr(0, blank) == word) return true;
      list = blank == std::string_view::npos ? std::string_view() : list.substr(blank + 1);
    }
  }
  return false;
}

// The order letter that `word` names, or 0.
char orderOf(std::string_view word) {
  switch (asciiOf(word)) {
    case 'U': case 'u': return 'U';
    case 'D': case 'd': return 'D';
    default: break;
  }
  if (isOneOf(word, texts::kDropAscendingWords)) return 'U';
  if (isOneOf(word, texts::kDropDescendingWords)) return 'D';
  return 0;
}

// The type letter that `word` names, or 0.
char typeOf(std::string_view word) {
  switch (asciiOf(word)) {
    case 'S': case 's': return 's';
    case 'L': case 'l': return 'l';
    case 'D': case 'd': return 'd';
    case 'T': case 't': return 't';
    case 'J': case 'j': return 'j';
    default: break;
  }
  if (isOneOf(word, texts::kDropTextWords)) return 's';
  if (isOneOf(word, texts::kDropIntegerWords)) return 'l';
  if (isOneOf(word, texts::kDropRealWords)) return 'd';
  if (isOneOf(word, texts::kDropDateWords)) return 't';
  if (isOneOf(word, texts::kDropJapaneseWords)) return 'j';
  return 0;
}

// An answer in characters, read word by word from its end.
class Answer {
 public:
  explicit Answer(std::string_view text) : text_(text), starts_(characterStarts(text)) {
    last_ = starts_.size() - 1;
    trimEnd();
    while (first_ < last_ && blankAt(first_)) ++first_;
  }

  // The part not yet taken, without blanks at its ends.
  std::string_view rest() const { return between(first_, last_); }

  // Takes the last word where `letterOf` gives it a letter and something
  // is left before it; returns the letter, or 0 with nothing taken.
  char takeLast(char (*letterOf)(std::string_view)) {
    size_t start = last_;
    while (start > first_ && !blankAt(start - 1)) --start;
    if (start == first_) return 0;
    const char letter = letterOf(between(start, last_));
    if (letter == 0) return 0;
    last_ = start;
    trimEnd();
    return letter;
  }

 private:
  std::string_view between(size_t from, size_t to) const {
    return text_.substr(starts_[from], starts_[to] - starts_[from]);
  }
  bool blankAt(size_t c) const { return isBlank(between(c, c + 1)); }
  void trimEnd() {
    while (last_ > first_ && blankAt(last_ - 1)) --last_;
  }

  std::string_view text_;
  std::vector<size_t> starts_;
  size_t first_ = 0;  // in characters
  size_t last_ = 0;   // one past the last character not yet taken
};

// The column's number where `column` is digits alone (either width), as
// ASCII; empty otherwise.
std::string digitsOf(std::string_view column) {
  std::string digits;
  const std::vector<size_t> starts = characterStarts(column);
  for (size_t c = 0; c + 1 < starts.size(); ++c) {
    const char ascii = asciiOf(column.substr(starts[c], starts[c + 1] - starts[c]));
    if (ascii < '0' || ascii > '9') return {};
    digits.push_back(ascii);
  }
  return digits;
}

}  // namespace

std::optional<std::string> keyTextOf(std::string_view answer) {
  Answer words(answer);
  if (words.rest().empty()) return std::nullopt;
  const char order = words.takeLast(orderOf);
  const char type = words.takeLast(typeOf);
  const std::string_view column = words.rest();
  std::string key{type != 0 ? type : 's', order != 0 ? order : 'U'};
  const std::string digits = digitsOf(column);
  if (!digits.empty()) {
    key += '#';
    key += digits;
  } else {
    key += column;
  }
  return key;
}

std::optional<Argument> keyArgumentOf(const Argument& answer) {
  std::optional<std::string> path = keyTextOf(answer.path);
  std::optional<std::string> text = keyTextOf(answer.text);
  if (!path || !text) return std::nullopt;
  Argument key{std::move(*path), std::move(*text), std::nullopt};
  if (answer.otherText) key.otherText = keyTextOf(*answer.otherText);
  return key;
}

std::string headingsText(const TitleFields& title, TextForm form) {
  const std::string last = std::to_string(title.size());
  std::string out;
  for (size_t f = 0; f < title.size(); ++f) {
    const std::string number = std::to_string(f + 1);
    out.append(2 + last.size() - number.size(), ' ');
    out += number;
    out += "  ";
    const std::string name = inputTextForMessage(title[f], form);
    for (size_t i = 0; i < name.size(); ++i) {
      const auto byte = static_cast<unsigned char>(name[i]);
      if (byte == '\r' && i + 1 < name.size() && name[i + 1] == '\n') continue;
      if (byte == '\r' || byte == '\n') {
        out += texts::textIn(texts::kLineBreakMark, form, Language::JAPANESE);
      } else {
        out += byte < 0x20 || byte == 0x7F ? ' ' : name[i];
      }
    }
    out += "\r\n";
  }
  return out;
}

std::string dropText(const texts::Text& text, TextForm form, Language language, int64_t number,
                     const char* path) {
  std::string out;
  for (const char* p = texts::textIn(text, form, language); *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == 'n') {
      out += std::to_string(number);
      ++p;
    } else if (p[0] == '%' && p[1] == 's') {
      out += pathForMessage(path, form);
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

std::string sortedPathOf(std::string_view path, const std::function<bool(const char*)>& exists) {
  const size_t folderEnd = path.find_last_of("/\\") + 1;  // 0 where none
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot <= folderEnd) dot = path.size();
  const std::string_view stem = path.substr(0, dot);
  const std::string_view extension = path.substr(dot);
  for (int n = 1;; ++n) {
    std::string candidate(stem);
    candidate += "_sorted";
    if (n > 1) candidate += std::to_string(n);
    candidate += extension;
    if (!exists(candidate.c_str())) return candidate;
  }
}

}  // namespace qarvel
