// The Japanese order against ICU's `ja` collator, the reference that the
// order follows (its default strength, ties broken by the bytes), over a
// large corpus made the same way on every run: names in kanji, readings in
// hiragana, katakana and half-width katakana, Latin in both cases and
// widths, digits, symbols, Greek, Cyrillic and mixed texts.
//
// Where the two orders differ on purpose, the difference is one of the
// classes below, each with its reason; any other difference fails. A pair
// is put down to a class when the two orders agree on it once the class's
// characters are replaced by ones whose order they share. The Shift_JIS
// forms of the corpus's texts must order as their UTF-8 forms.
//
// Built on Linux only, against the system's ICU; the tool never uses ICU.
#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "chars/shift_jis.h"
#include "chars/unicode.h"
#include "collation/japanese_order.h"

namespace qarvel {
namespace {

// ---------------------------------------------------------------- corpus

class Corpus {
 public:
  // One status serves all three calls: ICU functions do nothing once it holds a failure, so a
  // single check at the end catches the first error. Exit code 2 keeps a failed setup apart from
  // the 1 that run() returns for a wrong order.
  Corpus() {
    UErrorCode status = U_ZERO_ERROR;
    toKatakana_.reset(icu::Transliterator::createInstance("Hiragana-Katakana", UTRANS_FORWARD, status));
    toHalfWidth_.reset(icu::Transliterator::createInstance("Fullwidth-Halfwidth", UTRANS_FORWARD, status));
    toFullWidth_.reset(icu::Transliterator::createInstance("Halfwidth-Fullwidth", UTRANS_FORWARD, status));
    if (U_FAILURE(status)) {
      std::fprintf(stderr, "ICU's transliterators: %s\n", u_errorName(status));
      std::exit(2);
    }
  }

  // Draws until there are `count` different texts; the set drops repeats, so the number of draws
  // is not fixed. The result comes out in byte order, not in the order drawn.
  std::vector<std::string> make(size_t count) {
    std::set<std::string> texts;
    while (texts.size() < count) texts.insert(text());
    return {texts.begin(), texts.end()};
  }

 private:
  // The same numbers on every platform and run (std::mt19937's are fixed).
  size_t below(size_t n) { return random_() % n; }
  // The length comes from the array's type, so a string added to a list is drawn without further
  // change, but the same random number may then pick another string and the corpus changes.
  template <size_t N>
  const char* pick(const char* const (&choices)[N]) { return choices[below(N)]; }

  // ICU works on UTF-16, so the text is converted, changed in place and converted back.
  // toUTF8String appends, which is why `out` starts empty.
  std::string transliterated(icu::Transliterator& how, const std::string& text) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    how.transliterate(unicode);
    std::string out;
    unicode.toUTF8String(out);
    return out;
  }

  // One to three kanji. The last row holds characters that the class for kanji outside JIS X 0208
  // has to explain, among them 𠮷, which lies above U+FFFF and takes four bytes in UTF-8; 々 falls
  // under the symbols instead.
  std::string kanji() {
    static const char* const kKanji[] = {
        "佐", "藤", "鈴", "木", "高", "橋", "田", "中", "伊", "渡", "辺", "山", "本", "村",
        "小", "林", "加", "吉", "口", "松", "井", "清", "水", "森", "池", "内", "柳", "沢",
        "斎", "斉", "齋", "浜", "濱", "嶋", "島", "嶌", "邊", "邉", "櫻", "桜", "亜", "唖",
        "娃", "腕", "弌", "熙", "凜", "蓮", "翔", "陽", "葵", "結", "愛", "一", "郎", "子",
        "髙", "﨑", "德", "丂", "㐂", "𠮷", "々",
    };
    std::string out;
    for (size_t n = 1 + below(3); n > 0; --n) out += pick(kKanji);
    return out;
  }

  // A reading in hiragana: syllables, with the long vowel, small kana and
  // the iteration marks where a name has them.
  std::string hiragana() {
    static const char* const kSyllables[] = {
        "あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "さ", "し", "す", "せ",
        "そ", "た", "ち", "つ", "て", "と", "な", "に", "ぬ", "ね", "の", "は", "ひ", "ふ",
        "へ", "ほ", "ま", "み", "む", "め", "も", "や", "ゆ", "よ", "ら", "り", "る", "れ",
        "ろ", "わ", "を", "ん", "が", "ぎ", "ぐ", "げ", "ご", "ざ", "じ", "ず", "ぜ", "ぞ",
        "だ", "ぢ", "づ", "で", "ど", "ば", "び", "ぶ", "べ", "ぼ", "ぱ", "ぴ", "ぷ", "ぺ",
        "ぽ", "きゃ", "きゅ", "きょ", "しゃ", "しゅ", "しょ", "ちゃ", "ちょ", "にゅ", "ひょ",
        "りゅ", "ぎょ", "じゅ", "びゃ", "ぴょ", "ゔ", "ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "ゎ",
        "ゐ", "ゑ",
    };
    std::string out;
    for (size_t n = 1 + below(5); n > 0; --n) {
      out += pick(kSyllables);
      // Four draws in twelve add a mark after the syllable, so marks also follow が, ん and small
      // kana, where their reading is a special case.
      switch (below(12)) {
        case 0: out += "っ"; break;
        case 1: out += "ー"; break;
        case 2: out += "ゝ"; break;
        case 3: out += "ゞ"; break;
        default: break;
      }
    }
    return out;
  }

  // A third each in hiragana, katakana and half-width katakana. The half-width form goes through
  // katakana first, because hiragana have no half-width forms to turn into.
  std::string reading() {
    std::string out = hiragana();
    switch (below(3)) {
      case 0: return out;
      case 1: return transliterated(*toKatakana_, out);
      default: return transliterated(*toHalfWidth_, transliterated(*toKatakana_, out));
    }
  }

  std::string latin() {
    static const char* const kWords[] = {"abc", "Abc", "ABC", "abd", "ab", "a", "b", "Zeta", "zeta",
                                         "mary", "Mary", "MARY", "max", "Tokyo", "tokyo", "osaka",
                                         "OSAKA", "x", "Xy", "xY", "café", "cafe", "résumé", "naïve"};
    std::string out = pick(kWords);
    if (below(4) == 0) out = transliterated(*toFullWidth_, out);
    return out;
  }

  std::string number() {
    std::string out;
    for (size_t n = 1 + below(4); n > 0; --n) out += static_cast<char>('0' + below(10));
    if (below(4) == 0) out = transliterated(*toFullWidth_, out);
    return out;
  }

  std::string symbol() {
    static const char* const kSymbols[] = {
        "-", ".", ",", "(", ")", "・", "、", "。", "「", "」", "＆", "&", "/", "＃", "#", "％",
        "@", "＊", "*", "!", "！", "?", "？", "+", "＋", "=", "$", "￥", "※", "〒", "★",
        "☆", "○", "●", "→", "〜", "～", "_", "＿", "'", "\"", ":", ";", "[", "]", "【", "】",
        "①", "②", "Ⅰ", "Ⅱ", "ⅰ", "㈱", "㈲", "㍉", "㌔", "№", "℡", "㎡",
    };
    return pick(kSymbols);
  }

  std::string greek() {
    static const char* const kWords[] = {"α", "Α", "αβ", "Αβ", "ΑΒ", "β", "γ", "ω", "Ω", "σς",
                                         "ά", "λόγος", "Λόγος"};
    return pick(kWords);
  }

  std::string cyrillic() {
    static const char* const kWords[] = {"а", "А", "аб", "Аб", "АБ", "б", "я", "Я", "ё", "Ё",
                                         "е", "ж", "й", "и", "ий", "Москва", "москва"};
    return pick(kWords);
  }

  // One or two letters' worth of each script that the class "other scripts" names. A script added
  // here needs a place in that class too, or its pairs may end up unexplained.
  std::string other() {
    static const char* const kOthers[] = {"한", "글", "א", "ع", "ก"};
    return pick(kOthers);
  }

  // The case labels are weights out of 20: 4 for kanji, 6 for readings, 2 each for Latin, numbers
  // and symbols, and 1 each for Greek, Cyrillic, other scripts and a blank.
  std::string piece() {
    switch (below(20)) {
      case 0: case 1: case 2: case 3: return kanji();
      case 4: case 5: case 6: case 7: case 8: case 9: return reading();
      case 10: case 11: return latin();
      case 12: case 13: return number();
      case 14: case 15: return symbol();
      case 16: return greek();
      case 17: return cyrillic();
      case 18: return other();
      default: return below(2) ? " " : "　";
    }
  }

  std::string text() {
    std::string out = piece();
    // A name and its reading, or a few pieces run together.
    for (size_t n = below(3); n > 0; --n) {
      // The blank comes before a third of the added pieces; as a piece can be a blank itself, a
      // text may hold several in a row or nothing else.
      if (below(3) == 0) out += below(2) ? " " : "　";
      out += piece();
    }
    return out;
  }

  // The seed is fixed, and below() takes a remainder rather than using a standard distribution,
  // whose results may differ between libraries. The slight bias of the remainder does not matter
  // for a corpus.
  std::mt19937 random_{20240601};
  std::unique_ptr<icu::Transliterator> toKatakana_;
  std::unique_ptr<icu::Transliterator> toHalfWidth_;
  std::unique_ptr<icu::Transliterator> toFullWidth_;
};

// ------------------------------------------------- the classes of difference

std::u32string codePoints(const std::string& text) {
  std::u32string out;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    // Length 0 means that no whole character starts here. decodeUtf8 then gives the byte itself
    // and the loop moves on by one, so broken text still comes to an end, though utf8() would not
    // give the same bytes back.
    const size_t length = utf8CharacterLength(std::string_view(text).substr(i));
    out += decodeUtf8(p + i, length);
    i += length == 0 ? 1 : length;
  }
  return out;
}

std::string utf8(const std::u32string& text) {
  std::string out;
  // Room for the longest sequence and no terminator: append takes exactly the number of bytes that
  // encodeUtf8 returns.
  char bytes[4];
  for (const char32_t c : text) out.append(bytes, encodeUtf8(c, bytes));
  return out;
}

UScriptCode scriptOf(char32_t c) {
  UErrorCode status = U_ZERO_ERROR;
  return uscript_getScript(static_cast<UChar32>(c), &status);
}

// Replaces each character for which `replaced(text, i)` holds by `by`.
std::string replacing(const std::string& text, const std::function<bool(const std::u32string&, size_t)>& replaced,
                      const std::function<char32_t(char32_t)>& by) {
  std::u32string characters = codePoints(text);
  // The tests read the untouched `characters` while the changes go into a copy. In がゞゝ only ゞ
  // follows が, so the class for が gives ががゝ; edited in place, the new が would make ゝ match as
  // well.
  std::u32string out = characters;
  for (size_t i = 0; i < characters.size(); ++i) {
    if (replaced(characters, i)) out[i] = by(characters[i]);
  }
  return utf8(out);
}

// ゝ ゞ and ヽ ヾ are adjacent code points, so each range holds just the plain and the voiced mark.
bool isProlongedOrIteration(char32_t c) {
  return c == U'ー' || c == U'ｰ' || (c >= U'ゝ' && c <= U'ゞ') || (c >= U'ヽ' && c <= U'ヾ');
}

// Half-width katakana as full-width ones (ﾊﾟ as パ, ｰ as ー).
std::string fullWidth(const std::string& text) {
  // Made once, on the first call. The filter in the identifier limits the change to
  // U+FF61..U+FF9F; without it ASCII letters, digits and signs would turn full-width too, and
  // differences about those could be put down to half-width katakana.
  static const std::unique_ptr<icu::Transliterator> kToFullWidth = [] {
    UErrorCode status = U_ZERO_ERROR;
    return std::unique_ptr<icu::Transliterator>(
        icu::Transliterator::createInstance("[\\uFF61-\\uFF9F] Halfwidth-Fullwidth", UTRANS_FORWARD, status));
  }();
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
  kToFullWidth->transliterate(unicode);
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

// Each character that stands for several (NFKC) written as those.
std::string expanded(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  std::u32string out;
  for (const char32_t c : codePoints(text)) {
    icu::UnicodeString folded;
    nfkc->normalize(icu::UnicodeString(static_cast<UChar32>(c)), folded, status);
    // Only a character that grows is replaced: Ⅱ becomes II and ㎡ becomes m2, while ① folds to the
    // single 1 and stays as it is. Each character is normalized alone, so ﾊ and ﾟ are not joined
    // into パ here.
    if (folded.countChar32() > 1) {
      std::string bytes;
      out += codePoints(folded.toUTF8String(bytes));
    } else {
      out += c;
    }
  }
  return utf8(out);
}

// Kanji outside JIS X 0208: those that code page 932 has not, or has only
// among the NEC and IBM extensions.
bool isKanjiOutsideJis(char32_t c) {
  // The compatibility block is tested by range because most of its characters lack the
  // Unified_Ideograph property.
  if (!u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UNIFIED_IDEOGRAPH) && !(c >= 0xF900 && c <= 0xFAFF)) {
    return false;
  }
  uint16_t code = 0;
  // `code` is looked at only after a successful lookup. 表 is written 0x955C, within the bounds,
  // and so counts as JIS X 0208; 髙 is written 0xFBFC, above them, and so counts as outside.
  return !chars::shiftJisOf(c, &code) || code < 0x889F || code > 0xEAA4;
}

// A kana that ー ゝ ヽ may follow and be read by.
bool isKanaLetter(char32_t c) {
  // ﾞ and ﾟ are named because Unicode gives them the script Common, and ー after ﾊﾟ has to find a
  // kana before it. After ん in any form, a mark counts as a sign, which the symbols class relies
  // on.
  const UScriptCode script = scriptOf(c);
  return (script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA || c == U'ﾞ' || c == U'ﾟ') &&
         !isProlongedOrIteration(c) && c != U'ん' && c != U'ン' && c != U'ﾝ';
}

// A class of intended differences. explain() applies `standIn` to both texts of a pair, so it must
// turn the class's characters into ones that both orders place alike and leave the rest alone; a
// wider replacement would hide real errors. run() counts pairs under `name`.
struct Difference {
  const char* name;
  const char* reason;
  std::function<std::string(const std::string&)> standIn;
};

// The order of the list matters: explain() reports the first class that fits, and when it joins
// two, the later one works on the text that the earlier one has already changed.
const std::vector<Difference>& differences() {
  static const std::vector<Difference> kDifferences = {
      {"が with ゝ ゞ",
       "ゝ after が (ヽ after ガ) repeats the unvoiced か and ゞ the voiced が, as after every "
       "other kana; ICU's ja data reads がゝ as がが and がゞ as が with a second voiced mark.",
       [](const std::string& text) {
         return replacing(
             text,
             [](const std::u32string& s, size_t i) {
               return i > 0 && (s[i - 1] == U'が' || s[i - 1] == U'ガ') && isProlongedOrIteration(s[i]) &&
                      s[i] != U'ー' && s[i] != U'ｰ';
             },
             [](char32_t c) { return c == U'ゝ' ? U'か' : c == U'ゞ' ? U'が' : c == U'ヽ' ? U'カ' : U'ガ'; });
       }},
      {"half-width katakana",
       "After a half-width kana, ｰ is the vowel of that kana as ー is, and ー ヽ ヾ after one "
       "written with a half-width voiced mark (ﾊﾟ) read as after the kana it stands for: "
       "half-width katakana are katakana. ICU's ja reads ｰ always, and ー ヽ ヾ after a "
       "separate voiced mark, as signs.",
       [](const std::string& text) { return fullWidth(text); }},
      {"characters that stand for several",
       "A character that stands for several (Ⅱ ㈱ ㍉ № ℡ ㎡) is one symbol, in the order of "
       "its code; ICU reads it as the characters it stands for.",
       [](const std::string& text) { return expanded(text); }},
      {"kanji outside JIS X 0208",
       "Kanji outside JIS X 0208 come after its kanji by code point; ICU orders them by "
       "radical and stroke count.",
       [](const std::string& text) {
         // All of them become one and the same kanji, itself of this class, so they tie at that
         // place and the rest of the two texts decides.
         return replacing(
             text, [](const std::u32string& s, size_t i) { return isKanjiOutsideJis(s[i]); },
             [](char32_t) { return U'丂'; });
       }},
      {"other scripts",
       "Letters of the scripts outside JIS X 4061's classes (Hangul, Hebrew, Arabic, Thai ...) "
       "come after every kanji, by code point; ICU puts them between Cyrillic and kana.",
       [](const std::string& text) {
         return replacing(
             text,
             [](const std::u32string& s, size_t i) {
               const UScriptCode script = scriptOf(s[i]);
               return script == USCRIPT_HANGUL || script == USCRIPT_HEBREW ||
                      script == USCRIPT_ARABIC || script == USCRIPT_THAI;
             },
             [](char32_t) { return U'丂'; });
       }},
      {"Greek and Cyrillic",
       "Greek and Cyrillic letters come after Latin and before kana, the classes' order of "
       "JIS X 4061; ICU's ja puts them after the kanji.",
       [](const std::string& text) {
         return replacing(
             text,
             [](const std::u32string& s, size_t i) {
               const UScriptCode script = scriptOf(s[i]);
               return script == USCRIPT_GREEK || script == USCRIPT_CYRILLIC;
             },
             [](char32_t c) { return u_isupper(static_cast<UChar32>(c)) ? U'Z' : U'z'; });
       }},
      {"symbols",
       "Symbols among themselves (々 〆 among them) follow the order of their JIS X 0208 "
       "codes (an ASCII sign as its full-width form, the rest by code point), as JIS X 4061 "
       "orders them; ICU follows the Unicode collation's order of punctuation and signs.",
       [](const std::string& text) {
         return replacing(
             text,
             [](const std::u32string& s, size_t i) {
               const int8_t type = u_charType(static_cast<UChar32>(s[i]));
               // Decided before the general category, since these marks are letters to Unicode and
               // not signs. In カー the mark belongs to the kana and stays; in 1ー, at the start of a
               // text, or for the second ー of カーー, it becomes #.
               if (isProlongedOrIteration(s[i])) return i == 0 || !isKanaLetter(s[i - 1]);
               // 々 〆: the signs of kanji among JIS X 0208's symbols.
               return ((U_GC_P_MASK | U_GC_S_MASK) & U_MASK(type)) != 0 || s[i] == U'々' || s[i] == U'〆';
             },
             [](char32_t) { return U'#'; });
       }},
  };
  return kDifferences;
}

// ----------------------------------------------------------------- checks

class Check {
 public:
  Check() {
    UErrorCode status = U_ZERO_ERROR;
    collator_.reset(icu::Collator::createInstance(icu::Locale("ja"), status));
    if (U_FAILURE(status)) {
      std::fprintf(stderr, "ICU's ja collator: %s\n", u_errorName(status));
      std::exit(2);
    }
  }

  // ICU's order, ties by the bytes: -1, 0 or +1.
  int icu(const std::string& a, const std::string& b) const {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = collator_->compareUTF8(a, b, status);
    // Texts that ICU holds equal are ordered by their bytes. std::string compares bytes as
    // unsigned values, which for UTF-8 is the order of the code points.
    if (result != UCOL_EQUAL) return result == UCOL_LESS ? -1 : 1;
    return a < b ? -1 : a > b ? 1 : 0;
  }

  static int ours(const std::string& a, const std::string& b) {
    return compareJapanese(a, b, TextEncoding::UTF8);
  }

  // Which class (or which two together) explains that the orders differ
  // on `a` and `b`; empty for none.
  std::string explain(const std::string& a, const std::string& b) const {
    // Single classes are tried before pairs of them, so a difference gets the simplest reason that
    // fits. A class whose characters do not occur changes nothing, and the texts go on
    // disagreeing.
    for (const Difference& difference : differences()) {
      if (agree(difference.standIn(a), difference.standIn(b))) return difference.name;
    }
    for (const Difference& first : differences()) {
      for (const Difference& second : differences()) {
        // Both references point into one vector, so comparing addresses takes each of the 21 pairs
        // of the seven classes once, in list order, and never a class with itself.
        if (&first < &second && agree(second.standIn(first.standIn(a)), second.standIn(first.standIn(b)))) {
          return std::string(first.name) + " + " + second.name;
        }
      }
    }
    return "";
  }

 private:
  // The results are compared as numbers, not by sign, so both sides have to keep to -1, 0 and 1.
  bool agree(const std::string& a, const std::string& b) const { return ours(a, b) == icu(a, b); }

 private:
  std::unique_ptr<icu::Collator> collator_;
};

// Takes its own copy, so the caller can sort the same corpus by another order. `compare` must be
// consistent over all texts, as std::sort's behaviour is undefined for a contradictory order.
std::vector<std::string> sortedBy(std::vector<std::string> texts,
                                  const std::function<int(const std::string&, const std::string&)>& compare) {
  std::sort(texts.begin(), texts.end(),
            [&compare](const std::string& a, const std::string& b) { return compare(a, b) < 0; });
  return texts;
}

// The Shift_JIS form of a UTF-8 text, where code page 932 has every
// character of it.
bool toShiftJis(const std::string& text, std::string* out) {
  out->clear();
  for (const char32_t c : codePoints(text)) {
    uint16_t code = 0;
    char32_t back = 0;
    // A character must also read back as itself. 〜 (U+301C) is written 0x8160, which reads as ～
    // (U+FF5E), so a text with it is left out: its Shift_JIS form would be ordered as a different
    // text. After a false return `out` may hold the beginning of the text.
    if (!chars::shiftJisOf(c, &code) || !chars::unicodeOfShiftJis(code, &back) || back != c) return false;
    // A code above 0xFF goes out lead byte first, so あ, 0x82A0, gives 82 A0; a single-byte code
    // gives just its one byte.
    if (code > 0xFF) out->push_back(static_cast<char>(code >> 8));
    out->push_back(static_cast<char>(code & 0xFF));
  }
  return true;
}

int run() {
  const std::vector<std::string> corpus = Corpus().make(40000);
  const Check check;

  // The orders differ on a pair of texts next to each other in either
  // order that the other order puts the other way round.
  std::map<std::string, std::pair<size_t, std::string>> found;
  size_t unexplained = 0;
  // Neighbours are enough: if each text and the next compare the same way in both orders, the
  // whole orders are the same, without comparing some 800 million pairs. Walking ICU's sequence as
  // well brings up further pairs that are not adjacent in ours.
  const auto compareNeighbours = [&](const std::vector<std::string>& sorted) {
    for (size_t i = 1; i < sorted.size(); ++i) {
      const std::string& a = sorted[i - 1];
      const std::string& b = sorted[i];
      if (Check::ours(a, b) == check.icu(a, b)) continue;
      const std::string difference = check.explain(a, b);
      // The reference creates the entry with a count of 0 on first use, and that first pair is
      // kept as the example for the summary.
      auto& [count, example] = found[difference.empty() ? "UNEXPLAINED" : difference];
      if (count++ == 0) example = a + "  |  " + b;
      // Every unexplained pair is counted, but only the first 30 are printed. A pair that is
      // adjacent in both sequences counts twice.
      if (difference.empty() && ++unexplained <= 30) {
        std::printf("unexplained: ours %d, ICU %d:  %s  |  %s\n", Check::ours(a, b), check.icu(a, b),
                    a.c_str(), b.c_str());
      }
    }
  };
  const std::vector<std::string> ours = sortedBy(corpus, Check::ours);
  compareNeighbours(ours);
  compareNeighbours(sortedBy(corpus, [&check](const std::string& a, const std::string& b) { return check.icu(a, b); }));

  std::printf("%zu texts; pairs on which the orders differ, by class:\n", corpus.size());
  for (const auto& [difference, what] : found) {
    std::printf("%6zu  %s, e.g. %s\n", what.first, difference.c_str(), what.second.c_str());
  }

  // The Shift_JIS forms in the same order.
  std::vector<std::pair<std::string, std::string>> both;  // Shift_JIS, UTF-8
  // Leaving texts out of a sorted list keeps the others in order, so `both` holds the order that
  // the Shift_JIS forms are expected to have.
  for (const std::string& text : ours) {
    std::string sjis;
    if (toShiftJis(text, &sjis)) both.emplace_back(sjis, text);
  }
  size_t misplaced = 0;
  for (size_t i = 1; i < both.size(); ++i) {
    // A tie counts as misplaced too: the corpus has no repeats and toShiftJis accepts only
    // characters that read back, so two different texts never share a Shift_JIS form.
    if (compareJapanese(both[i - 1].first, both[i].first, TextEncoding::SHIFT_JIS) >= 0 && ++misplaced <= 10) {
      std::printf("Shift_JIS out of order: %s  |  %s\n", both[i - 1].second.c_str(), both[i].second.c_str());
    }
  }
  std::printf("%zu texts in Shift_JIS too, %zu out of order\n", both.size(), misplaced);
  // Differences that a class explains are reported but do not fail the run; one unexplained pair
  // or one misplaced Shift_JIS form does.
  return unexplained == 0 && misplaced == 0 ? 0 : 1;
}

}  // namespace
}  // namespace qarvel

int main() { return qarvel::run(); }
