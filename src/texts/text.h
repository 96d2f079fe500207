// A text the tool prints or reads, in the forms it may take. The texts themselves
// are in the table texts.txt, from which the build makes texts/texts.h:
// one constant kName for each entry [Name].
#ifndef QARVEL_TEXTS_TEXT_H_
#define QARVEL_TEXTS_TEXT_H_

#include "platform/platform.h"

namespace qarvel::texts {

// Its Japanese as Shift_JIS bytes and as UTF-8, and its English (ASCII,
// the same in both forms), null where it has none.
struct Text {
  const char* shiftJis;
  const char* utf8;
  const char* english;
};

// `text` as printed in `form` for a reader of `language`: its English
// where the reader reads English and it has one, else its Japanese in
// `form`.
inline const char* textIn(const Text& text, TextForm form, Language language) {
  if (language == Language::ENGLISH && text.english != nullptr) return text.english;
  return form == TextForm::UTF8 ? text.utf8 : text.shiftJis;
}

}  // namespace qarvel::texts

#endif  // QARVEL_TEXTS_TEXT_H_
