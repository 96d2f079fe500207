// The drop mode (`qarvel --drop input_file`, what qarvel-drop.bat runs for
// a file dropped on it): the pieces that read the user's answers and name
// the output, apart from the run itself (main.cc).
//
// An answer is one line: `column [type] [order]`. Read from the right: a
// last word that is an order (U or D in either case and width, 昇順,
// 降順), then a last word that is a type (s, l, d or t in either case and
// width; 文字, 文字列, 整数, 数値, 実数, 小数, 日付, 日時); what is left,
// without the blanks at its ends, is the column: a number alone (ASCII or
// full-width digits) the column at that place, "#n"; anything else a
// heading's name, blanks inside it kept. A word is taken as a type or an
// order only where something is left before it. Type s and order U where
// none is given. Blanks are ASCII spaces and tabs and the ideographic
// space; the bytes are UTF-8 where they are valid UTF-8, else Shift_JIS.
#ifndef QARVEL_MAIN_DROP_H_
#define QARVEL_MAIN_DROP_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "keys/keys.h"
#include "platform/platform.h"
#include "texts/text.h"

namespace qarvel {

// The key argument text that the answer `answer` stands for (`tD#3`,
// `sU入社日`); none where it is blank.
std::optional<std::string> keyTextOf(std::string_view answer);

// The same for each form of an answer read as an argument (Argument::path,
// text and otherText), so that the key reaches parseSortKey in the forms a
// key of the command line does.
std::optional<Argument> keyArgumentOf(const Argument& answer);

// Where the output of input `path` goes: beside it, its name with
// "_sorted" before its extension (the part from the last dot of the name,
// where the dot is not its first character), or "_sorted2", "_sorted3" and
// on: the first for which `exists` is false. '/' and '\' end a folder.
std::string sortedPathOf(std::string_view path, const std::function<bool(const char*)>& exists);

// The headings of `title` numbered, one a line ending CR LF, as
// "  1  社員番号", in `form` as a message shows the input's text; a line
// break in a heading shown as texts::kLineBreakMark, any other control
// character as a blank.
std::string headingsText(const TitleFields& title, TextForm form);

// `text` in `form` and `language`, "%n" as `number` in decimal and "%s"
// as `path` as a message shows it.
std::string dropText(const texts::Text& text, TextForm form, Language language,
                     int64_t number, const char* path = "");

}  // namespace qarvel

#endif  // QARVEL_MAIN_DROP_H_
