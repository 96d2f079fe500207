// Field names that differ only in case or width, or in blanks: the name a
// user most likely meant when a key names no field of the title line.
#ifndef QARVEL_MAIN_LIKENESS_H_
#define QARVEL_MAIN_LIKENESS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "keys/keys.h"

namespace qarvel {

// `name` with ASCII letters in lower case, and the characters that stand
// for ASCII ones (the full-width forms Ａ, ｃ, ０, ＿ and the like, the
// ideographic space and the minus sign: chars/japanese.h) as those, in
// lower case too. A name may be UTF-8 or Shift_JIS; every other character
// stays as it is.
std::string foldCaseAndWidth(std::string_view name);

// The index of the first field of `title` whose name folds as `name` does
// (foldCaseAndWidth) but is not `name` itself; none when there is no
// such field.
std::optional<size_t> likeNamedField(const TitleFields& title, std::string_view name);

// The index of the first field of `title` whose name is `name` once the
// blanks and line breaks of both are taken out (withoutBlanks), but is not
// `name` itself; none when there is no such field, or `name` is blanks
// alone.
std::optional<size_t> blankLikeField(const TitleFields& title, std::string_view name);

}  // namespace qarvel

#endif  // QARVEL_MAIN_LIKENESS_H_
