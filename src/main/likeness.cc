/*
 * Reduces field names to a common form and returns the leftmost title field that equals the sought
 * name only in that form.
 */
#include "main/likeness.h"

#include "chars/japanese.h"
#include "chars/unicode.h"

namespace qarvel {
namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string foldCaseAndWidth(std::string_view name) {
  std::string folded;
  for (size_t i = 0; i < name.size();) {
    const std::string_view rest = name.substr(i);
    const chars::Narrow wide = chars::narrowAt(rest.data(), rest.size());
    size_t length = 0;
    if (wide.length > 0) {
      folded += lowerAscii(wide.ascii);
      length = wide.length;
    } else if ((length = utf8CharacterLength(rest)) > 1) {
      folded.append(rest.substr(0, length));  // any other character of UTF-8
    } else if (chars::isShiftJisLead(static_cast<unsigned char>(rest[0])) && rest.size() > 1) {
      // The trail byte goes with its lead: ア is 83 41, and 41 read alone would be lowered to 61.
      length = 2;
      folded.append(rest.substr(0, length));  // any other character of Shift_JIS
    } else {
      // ASCII, or a stray byte such as a lead at the end; taking one byte keeps the loop moving.
      length = 1;
      folded += lowerAscii(rest[0]);
    }
    i += length;
  }
  return folded;
}

std::optional<size_t> likeNamedField(const TitleFields& title, std::string_view name) {
  const std::string folded = foldCaseAndWidth(name);
  for (size_t f = 0; f < title.size(); ++f) {
    // An empty name finds nothing, as only an empty field folds to the same.
    if (title[f] != name && foldCaseAndWidth(title[f]) == folded) return f;
  }
  return std::nullopt;
}

std::optional<size_t> blankLikeField(const TitleFields& title, std::string_view name) {
  const std::string kept = withoutBlanks(name);
  // Otherwise a blank name would match an empty heading.
  if (kept.empty()) return std::nullopt;
  for (size_t f = 0; f < title.size(); ++f) {
    if (title[f] != name && withoutBlanks(title[f]) == kept) return f;
  }
  return std::nullopt;
}

}  // namespace qarvel
