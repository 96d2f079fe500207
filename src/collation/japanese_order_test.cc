/*
 * Checks the Japanese order through its two public functions: comparisons of texts listed in their
 * expected order, and the raw bytes of the sort keys. The ordering lists are written in UTF-8 and
 * run a second time in Shift_JIS, as far as they convert. Separate tests cover ties that only the
 * bytes can break, bytes that are not text, and the promises callers rely on for a key: no NUL
 * before its end and a length within the bound.
 */
#include "collation/japanese_order.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "testing/shift_jis.h"

namespace qarvel {
namespace {

using testing::toShiftJis;

// Makes a key in a buffer 16 bytes longer than the bound, filled with 0xEE, so that a write past
// the bound shows as a changed byte. The key returned is cut to its reported length, its final NUL
// included.
std::vector<unsigned char> keyOf(std::string_view text, TextEncoding encoding) {
  std::vector<unsigned char> key(japaneseSortKeyBound(text.size()) + 16, 0xEE);
  const size_t length = japaneseSortKey(text, encoding, key.data());
  EXPECT_LE(length, japaneseSortKeyBound(text.size()));
  for (size_t i = japaneseSortKeyBound(text.size()); i < key.size(); ++i) EXPECT_EQ(key[i], 0xEE);
  key.resize(length);
  return key;
}

// Each list is in the order; where a text has no Shift_JIS form (code
// page 932 lacks a character), the Shift_JIS run leaves it out.
struct Ordered {
  const char* rule;
  std::vector<std::string> texts;  // UTF-8
};

// Each list must rise strictly, since equal neighbours fail too; a new text has to go in its exact
// place. For か, が, かか: the first two share their primary and differ in the secondary weight, yet
// both come before かか, because the separator after their one primary is lower than any second
// primary.
const Ordered kOrdered[] = {
    {"classes: blanks, symbols, digits, Latin, Greek, Cyrillic, kana, kanji, the rest",
     {"\t", " ", "!", "ー", "0", "9", "a", "z", "α", "ω", "а", "я", "あ", "ん", "亜", "腕", "弌",
      "熙", "㐂", "丂", "𠮷", "한"}},
    {"width folded, case after", {"a", "ａ", "A", "Ａ", "ab", "ａB", "Ａb", "AB", "Ac", "ac1", "Ａc2"}},
    {"the ideographic space is a space", {" 1", "　1", " 2"}},
    {"digits by digit, not by number; ① after 1 and １", {"1", "１", "①", "10", "１０", "2", "9", "９"}},
    {"a character that stands for several is a symbol", {"(株)", "㈱", "0"}},
    {"kana by the gojuon",
     {"あ", "い", "う", "え", "お", "か", "さ", "た", "な", "は", "ま", "や", "ら", "わ", "ゐ",
      "ゑ", "を", "ん"}},
    {"hiragana = katakana = half-width katakana", {"アい", "あう", "ｱえ", "ｶう", "かえ"}},
    {"small = large, then small first", {"ぁ", "ァ", "あ", "ア", "ｱ", "ぁい", "アう", "ッカ", "つか", "ツキ"}},
    {"voicing after the plain kana, after a later letter",
     {"か", "が", "ガ", "ｶﾞ", "かか", "がか", "かき", "き"}},
    {"voiced, then semi-voiced", {"は", "ば", "ぱ", "ひ"}},
    {"ゔ ヴ", {"う", "ゔ", "ヴ", "ｳﾞ", "え"}},
    {"ヵ ヶ ヷ", {"ヵ", "か", "ヶ", "け", "わ", "ヷ", "ゐ"}},
    {"kana type and width after small and voicing",
     {"あ", "ア", "ｱ", "あい", "アい", "ｱい", "がア", "ガア", "ｶﾞア", "ぱあ", "パア", "ﾊﾟア"}},
    {"ー reads as the vowel of the kana before, ahead of the vowel itself",
     {"カー", "ｶｰ", "カア", "ｶｱ", "カアカ", "カーキ", "カイ", "キー", "キイ", "ショウ", "ショー", "ショオ"}},
    {"ー after voiced and small kana", {"ヴー", "ヴウ", "ジュース", "ジュウス"}},
    {"ー after ん, at the start or after a kanji is a sign",
     {"ー", "ンー", "ン0", "ンア", "亜ー", "亜0", "亜ア"}},
    {"ゝ ヽ repeat the kana before", {"さゝき", "サヽキ", "ｻヽｷ", "ささき", "ササキ", "ささく"}},
    {"ゝ repeats the unvoiced kana, ゞ the voiced", {"みすゝ", "みすす", "みすゞ", "みすず"}},
    {"also after a voiced kana", {"がゝ", "がか", "がゞ", "がが", "バヾ", "ババ"}},
    {"ゝ after katakana and ヽ after hiragana are signs", {"さヽ", "サゝ", "サ0", "サア"}},
    {"kanji: JIS X 0208 level 1 by reading, then level 2, then the rest by code point",
     {"亜", "唖", "娃", "阿", "哀", "腕", "弌", "丐", "熙", "㐂", "丂", "髙", "﨑", "𠮷"}},
    {"Greek and Cyrillic alphabets, case after",
     {"α", "Α", "β", "ω", "Ω", "а", "А", "б", "е", "ё", "Ё", "ж", "и", "й", "я"}},
    {"accents after the letter", {"e", "é", "è", "ê", "ë", "éa", "eb", "f"}},
    {"a field's last character cut short: after the text without it",
     {"あい", "あい\xE3\x81", "あいぁ"}},
};

TEST(JapaneseOrderTest, OrdersEachRuleInBothEncodings) {
  for (const Ordered& list : kOrdered) {
    SCOPED_TRACE(list.rule);
    // Leaving texts out keeps the others in order, so the shorter list can be checked in the same
    // way.
    std::vector<std::string> sjis;
    for (const std::string& text : list.texts) {
      try {
        sjis.push_back(toShiftJis(text));
      } catch (const std::invalid_argument&) {
        // Not in code page 932 (or cut short): UTF-8 only.
      }
    }
    for (const auto& [texts, encoding] :
         {std::pair{list.texts, TextEncoding::UTF8}, std::pair{sjis, TextEncoding::SHIFT_JIS}}) {
      for (size_t i = 0; i < texts.size(); ++i) {
        // Starting at `i` compares each text with itself as well, where 0 is expected. The four
        // texts は ば ぱ ひ give 10 pairs: 4 with themselves and 6 in order, each tried in both
        // directions.
        for (size_t j = i; j < texts.size(); ++j) {
          SCOPED_TRACE(list.texts[i] + " before " + list.texts[j]);
          EXPECT_EQ(compareJapanese(texts[i], texts[j], encoding), i == j ? 0 : -1);
          EXPECT_EQ(compareJapanese(texts[j], texts[i], encoding), i == j ? 0 : 1);
        }
      }
    }
  }
}

// Texts that differ only where the weights do not: the bytes decide, so
// that no two different texts are equal.
TEST(JapaneseOrderTest, BreaksTheLastTiesByTheBytes) {
  struct Case {
    const char* what;
    std::string first;
    std::string second;
    TextEncoding encoding;
  };
  // Where the weights tie, a key without the byte section is the start of one that has it, and
  // orders first. Between two byte sections the bytes decide: 0xED is before 0xFA, and NUL,
  // written 01 01, is before 0x01, written 01 02. The explicit length 3 keeps the text from ending
  // at its NUL, and "b" is a separate literal because \x01b would read as one escape.
  const Case cases[] = {
      {"が, then が written as か and a combining mark", "が", "か\xE3\x82\x99", TextEncoding::UTF8},
      {"one kanji at its NEC and its IBM code", "\xED\x40", "\xFA\x5C", TextEncoding::SHIFT_JIS},
      {"a control character, which has no weight", "ab", "a\x01" "b", TextEncoding::UTF8},
      {"a NUL inside", std::string("a\0b", 3), "a\x01" "b", TextEncoding::UTF8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(compareJapanese(c.first, c.second, c.encoding), -1);
    EXPECT_EQ(compareJapanese(c.second, c.first, c.encoding), 1);
  }
}

// Bytes that are not text in the encoding order after every character, by
// their values.
TEST(JapaneseOrderTest, PutsBytesThatAreNotTextLast) {
  struct Case {
    const char* what;
    std::vector<std::string> texts;
    TextEncoding encoding;
  };
  // A byte that is not text gets the lead 0xFE and its two halves: 0x80 gives FE 88 80, 0xC3 gives
  // FE 8C 83 and 0xFF gives FE 8F 8F. In UTF-8 a final 0xC3 is instead a character cut short, so
  // that text stays right after "a", while 0xC3 before "(" is not text.
  const Case cases[] = {
      {"UTF-8", {"a", "a\xC3", "a亜", "a𠮷", "a\x80", "a\xC3(", "a\xFF", "\xC0\x80"}, TextEncoding::UTF8},
      {"Shift_JIS: a pair with no character, a lead byte followed by no trail byte",
       {"a", toShiftJis("a亜"), "a\xFD", "a\x85\x40", "a\x88 ", "a\x88!", "\x85\x40"},
       TextEncoding::SHIFT_JIS},
      {"Shift_JIS: a lead byte at the end, cut short",
       {toShiftJis("あい"), toShiftJis("あい").append(1, '\x82'), toShiftJis("あいぁ")}, TextEncoding::SHIFT_JIS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Neighbours are enough here: keys are compared as byte strings, so if each text is before the
    // next, the whole list is in order.
    for (size_t i = 1; i < c.texts.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(compareJapanese(c.texts[i - 1], c.texts[i], c.encoding), -1);
    }
  }
}

TEST(JapaneseOrderTest, KeysHoldNoNulAndStayWithinTheBound) {
  // The empty text still has a key, three separators and the NUL. The 999 bytes of 0x82 are all
  // not text in UTF-8: 2997 bytes of primaries, 500 of tertiary weights, three separators and the
  // NUL make 3501, within the bound of 8000. In Shift_JIS they pair into 499 characters and leave
  // a lead byte cut short, which adds the byte section.
  const std::string texts[] = {
      "",
      "abc",
      "ヤマダ タロウ",
      std::string("\0\0\x01", 3),
      "\xFF\xFE\x80",
      "\xFD\xFD\xFD\xA0",  // in Shift_JIS, characters placed by code point
      "か\xE3\x82\x99ー\xE3\x82\x9Dゝ",
      std::string(999, '\x82'),
  };
  for (const std::string& text : texts) {
    for (const TextEncoding encoding : {TextEncoding::UTF8, TextEncoding::SHIFT_JIS}) {
      const std::vector<unsigned char> key = keyOf(text, encoding);
      // Stops the test before back() is called on an empty key.
      ASSERT_FALSE(key.empty());
      EXPECT_EQ(key.back(), 0);
      // The last byte is left out because it is the NUL that ends the key.
      for (size_t i = 0; i + 1 < key.size(); ++i) ASSERT_NE(key[i], 0) << i;
    }
  }
}

}  // namespace
}  // namespace qarvel
