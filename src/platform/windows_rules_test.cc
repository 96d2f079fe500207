/*
 * Tables of inputs and expected results pin down how command lines are split, how UTF-16 and UTF-8
 * convert into each other, which paths name a stream and how full paths get their extended form.
 * The functions tested work on strings alone, so no row needs a file to exist. The tests share no
 * state.
 */
#include "platform/windows_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qarvel::windows {
namespace {

TEST(WindowsRulesTest, SplitsTheCommandLineAsTheRuntimeDoes) {
  struct Case {
    const char* line;
    std::vector<std::string> arguments;  // after the program name
  };
  // Traced: in `a\\\"b` the first two backslashes make one and the third makes the quote literal,
  // which gives `a\"b`. In `x"y""z "q""" r` the quotes after q open a new stretch, give one quote
  // and leave the stretch open, so ` r` belongs to the same argument.
  const std::vector<Case> cases = {
      {"qarvel", {}},
      {"qarvel   ", {}},
      {"qarvel a b\tc", {"a", "b", "c"}},
      {"qarvel  a  \t b ", {"a", "b"}},
      // Quotes group, also inside a word, and are dropped.
      {"qarvel \"a b\" c", {"a b", "c"}},
      {"qarvel sU\"full name\"x", {"sUfull namex"}},
      {"qarvel \"a\tb", {"a\tb"}},
      // Empty arguments.
      {"qarvel \"\" b", {"", "b"}},
      {"qarvel a \"\"", {"a", ""}},
      // Inside quotes, "" is one quote and the stretch goes on.
      {"qarvel \"a\"\"b c\"", {"a\"b c"}},
      {"qarvel \"\"\"\"", {"\""}},
      {"qarvel x\"y\"\"z \"q\"\"\" r", {"xy\"z q\" r"}},
      // Backslashes: literal unless a quote follows.
      {"qarvel C:\\dir\\in.txt \\\\server\\share", {"C:\\dir\\in.txt", "\\\\server\\share"}},
      {"qarvel a\\\\\"b c\"", {"a\\b c"}},
      {"qarvel a\\\"b c", {"a\"b", "c"}},
      {"qarvel a\\\\\\\"b", {"a\\\"b"}},
      {"qarvel \"dir\\\\\" x", {"dir\\", "x"}},
      {"qarvel a\\\\", {"a\\\\"}},
      // No wildcard is expanded.
      {"qarvel *.txt ?", {"*.txt", "?"}},
      // Characters of any script are taken whole.
      {"qarvel \"一覧 表\" 한국.txt", {"一覧 表", "한국.txt"}},
      // The program name: quotes group; backslashes are literal.
      {"\"C:\\Program Files\\qarvel.exe\" a", {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> split = splitCommandLine(c.line);
    // The program name is element 0: without one, `begin() + 1` below would run past the end.
    ASSERT_FALSE(split.empty());
    EXPECT_EQ(std::vector<std::string>(split.begin() + 1, split.end()), c.arguments);
  }
  EXPECT_EQ(splitCommandLine("\"C:\\Program Files\\q.exe\" a")[0], "C:\\Program Files\\q.exe");
}

TEST(WindowsRulesTest, Utf16AndUtf8RoundTrip) {
  const std::vector<std::u16string> texts = {
      u"", u"in.txt", u"na\u00EFve", u"yen\u00A5o", u"\uD55C\uAD6D", u"\U0001F600.txt",
      u"\u8868",
      // Lone surrogates, which a Windows name may hold.
      std::u16string(1, char16_t{0xD800}), std::u16string(1, char16_t{0xDC00}) + u"x",
      std::u16string{char16_t{0xDBFF}, u'a', char16_t{0xDFFF}},
  };
  for (const std::u16string& text : texts) {
    std::u16string back;
    ASSERT_TRUE(toUtf16(toUtf8(text), &back));
    EXPECT_EQ(back, text);
  }
  // Fixed bytes: two conversions wrong in the same way would still pass the round trip.
  EXPECT_EQ(toUtf8(u"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(WindowsRulesTest, RefusesWhatIsNotUtf8) {
  // Refused in turn: a continuation byte alone, a lead byte alone, overlong forms of two and three
  // bytes, a value above U+10FFFF, a byte UTF-8 never uses and a character cut short.
  for (std::string bad : {"\x80", "\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xF4\x90\x80\x80",
                          "\xFF", "a\xE3\x81",
                          // A pair written as two surrogates.
                          "\xED\xA0\x80\xED\xB0\x80"}) {
    std::u16string out;
    EXPECT_FALSE(toUtf16(bad, &out)) << bad;
  }
}

TEST(WindowsRulesTest, ANameWithAColonInItsLastPartIsAStream) {
  // A drive's colon does not count, so `C:out.txt` is false but `C:out.txt:s` is true; in
  // `1:out.txt` the 1 is no drive letter.
  const std::vector<std::pair<const char*, bool>> cases = {
      {"out.txt", false},
      {"out.txt:s", true},
      {"out.txt::$DATA", true},
      {"dir\\out.txt:s", true},
      {"C:out.txt", false},
      {"C:out.txt:s", true},
      {"C:\\dir\\out.txt", false},
      {"C:\\a:b\\out.txt", false},
      {"c:/dir/out.txt:x", true},
      {"\\\\?\\C:\\dir\\out.txt", false},
      {"1:out.txt", true},
  };
  for (const auto& [path, stream] : cases) EXPECT_EQ(namesAStream(path), stream) << path;
}

TEST(WindowsRulesTest, FullPathsTakeTheFormWithoutALengthLimit) {
  // A server path gives up its two leading backslashes for `\\?\UNC\`; paths that start with
  // `\\?\` or `\\.\` stay as they are.
  const std::vector<std::pair<std::u16string, std::u16string>> cases = {
      {u"C:\\dir\\out.txt", u"\\\\?\\C:\\dir\\out.txt"},
      {u"\\\\server\\share\\out.txt", u"\\\\?\\UNC\\server\\share\\out.txt"},
      {u"\\\\?\\C:\\x", u"\\\\?\\C:\\x"},
      {u"\\\\.\\NUL", u"\\\\.\\NUL"},
  };
  for (const auto& [full, extended] : cases) EXPECT_EQ(extendedLengthPath(full), extended);
}

}  // namespace
}  // namespace qarvel::windows
