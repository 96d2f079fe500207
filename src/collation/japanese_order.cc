#include "collation/japanese_order.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "chars/japanese.h"
#include "chars/shift_jis.h"
#include "chars/unicode.h"
#include "collation/collation_table.h"

namespace qarvel {

namespace {

namespace table = collation::table;

// The key: the primary weights of the text's elements, then a separator
// (lower than every weight byte), the secondary weights, a separator, the
// tertiary, a separator, the variants; where the text holds a character
// whose weights do not tell it apart (collation_table.h's twin), a
// separator and the text's bytes; then NUL. The secondary, tertiary and
// variant weights (1 to 15) go two to a byte; the secondary and variant
// levels leave out their trailing common weights, which are their lowest.
constexpr unsigned char kSeparator = 0x01;

using table::kCommonSecondary;
using table::kCommonTertiary;
using table::kCommonVariant;
using table::kIterationTertiary;
using table::kProlongedTertiary;
using table::kSemiVoicedSecondary;
using table::kVoicedSecondary;

// Primary weights by code point: kanji outside JIS X 0208, then every
// other character, then bytes that are not text.
constexpr unsigned char kKanjiOutsideLead = 0xFC;
constexpr unsigned char kOtherLead = 0xFD;
constexpr unsigned char kNotTextLead = 0xFE;

constexpr char16_t kNoCharacter = 0xFFFF;

// Code page 932's characters by code, in arrays read at once, made once
// from the project's Shift_JIS table.
struct ShiftJisCharacters {
  char16_t single[256];
  char16_t pair[0x7D * 256];  // by (lead - 0x80) * 256 + trail

  ShiftJisCharacters() {
    for (unsigned code = 0; code < 256; ++code) single[code] = characterOf(static_cast<uint16_t>(code));
    for (unsigned lead = 0x80; lead < 0xFD; ++lead) {
      for (unsigned trail = 0; trail < 256; ++trail) {
        pair[(lead - 0x80) * 256 + trail] = characterOf(static_cast<uint16_t>(lead << 8 | trail));
      }
    }
  }

  static char16_t characterOf(uint16_t code) {
    char32_t character = 0;
    if (!chars::unicodeOfShiftJis(code, &character) || character >= kFirstSupplementary) {
      return kNoCharacter;
    }
    return static_cast<char16_t>(character);
  }
};

const ShiftJisCharacters& shiftJisCharacters() {
  static const ShiftJisCharacters* const kCharacters = new ShiftJisCharacters();
  return *kCharacters;
}

// What starts at a position of the text.
enum class Reading { CHARACTER, NOT_TEXT, CUT };

struct Read {
  Reading reading;
  char32_t character;
  size_t length;  // bytes
};

inline Read readUtf8(const unsigned char* p, size_t size) {
  const size_t length = utf8CharacterLength(
      std::string_view(reinterpret_cast<const char*>(p), size));
  // Kana and kanji take three bytes: that length as a constant decodes
  // them without a jump through the lengths' table.
  if (length == 3) return {Reading::CHARACTER, decodeUtf8(p, 3), 3};
  if (length != 0) return {Reading::CHARACTER, decodeUtf8(p, length), length};
  // The start of a character that the end of the text cuts short: a lead
  // byte and only continuation bytes after it.
  const size_t wanted = utf8SequenceLength(p[0]);
  if (wanted > size) {
    size_t k = 1;
    while (k < size && (p[k] & 0xC0) == 0x80) ++k;
    if (k == size) return {Reading::CUT, 0, size};
  }
  return {Reading::NOT_TEXT, 0, 1};
}

Read readShiftJis(const unsigned char* p, size_t size, const ShiftJisCharacters& characters) {
  if (chars::isShiftJisLead(p[0])) {
    if (size < 2) return {Reading::CUT, 0, 1};
    if (!chars::isShiftJisTrail(p[1])) return {Reading::NOT_TEXT, 0, 1};
    const char16_t character = characters.pair[(p[0] - 0x80) * 256 + p[1]];
    // A pair that code page 932 leaves empty is two bytes that are not text.
    if (character == kNoCharacter) return {Reading::NOT_TEXT, 0, 2};
    return {Reading::CHARACTER, character, 2};
  }
  const char16_t character = characters.single[p[0]];
  if (character == kNoCharacter) return {Reading::NOT_TEXT, 0, 1};
  return {Reading::CHARACTER, character, 1};
}

// Writes the primary of a character that the table places by its code
// point (a kanji outside JIS X 0208 where `kanji`); returns the bytes
// written.
size_t writeByCodePoint(char32_t c, bool kanji, unsigned char* out) {
  out[0] = kanji ? kKanjiOutsideLead : kOtherLead;
  out[1] = static_cast<unsigned char>(0x80 | ((c >> 14) & 0x7F));
  out[2] = static_cast<unsigned char>(0x80 | ((c >> 7) & 0x7F));
  out[3] = static_cast<unsigned char>(0x80 | (c & 0x7F));
  return 4;
}

// Planes 2 and 3 hold the kanji of the extensions past the table's plane.
constexpr bool isSupplementaryKanji(char32_t c) { return c >= 0x20000 && c < 0x40000; }

// An element's secondary, tertiary and variant weights, 4 bits each.
constexpr uint16_t levels(unsigned secondary, unsigned tertiary, unsigned variant) {
  return static_cast<uint16_t>(secondary << 8 | tertiary << 4 | variant);
}
constexpr uint16_t kCommonLevels = levels(kCommonSecondary, kCommonTertiary, kCommonVariant);

// Writes one level (`shift` picks it) of `count` elements two weights to a
// byte, leaving out trailing `common` weights where `common` is not 0;
// returns the bytes written.
size_t writeLevel(const uint16_t* elements, size_t count, unsigned shift, unsigned common,
                  unsigned char* out) {
  const auto weight = [&](size_t i) { return static_cast<unsigned>(elements[i] >> shift) & 0x0F; };
  if (common != 0) {
    while (count > 0 && weight(count - 1) == common) --count;
  }
  size_t n = 0;
  for (size_t i = 0; i + 1 < count; i += 2) {
    out[n++] = static_cast<unsigned char>(weight(i) << 4 | weight(i + 1));
  }
  if (count % 2 != 0) out[n++] = static_cast<unsigned char>(weight(count - 1) << 4);
  return n;
}

// The key of `text` with room for each element's levels at `elements`;
// made for each encoding, its reading inline.
template <TextEncoding kEncoding>
size_t writeKey(std::string_view text, unsigned char* out, uint16_t* elements) {
  const size_t size = text.size();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const ShiftJisCharacters* sjis = kEncoding == TextEncoding::SHIFT_JIS ? &shiftJisCharacters() : nullptr;
  const uint32_t* ascii = table::kBlocks[table::kBlockOf[0]];

  unsigned char* p = out;  // the primaries
  size_t count = 0;        // elements
  bool twin = false;
  // The kana letter just before (its primary, one byte), for ー ゝ ヽ and
  // the voiced marks; 0 for none. The element before, where a mark may
  // take its place as its secondary weight.
  unsigned kana = 0;
  bool kanaIsHiragana = false;
  size_t markable = SIZE_MAX;

  for (size_t i = 0; i < size;) {
    char32_t c = bytes[i];
    uint32_t entry;
    if (c < 0x80) {
      entry = ascii[c];
      ++i;
    } else {
      const Read read = kEncoding == TextEncoding::SHIFT_JIS ? readShiftJis(bytes + i, size - i, *sjis)
                                                             : readUtf8(bytes + i, size - i);
      if (read.reading != Reading::CHARACTER) {
        if (read.reading == Reading::CUT) {
          // The last character cut short (a field cut at its limit): left
          // out, but for the bytes, which order the text after the same
          // text without it.
          twin = true;
          break;
        }
        for (size_t k = 0; k < read.length; ++k) {
          const unsigned char b = bytes[i + k];
          *p++ = kNotTextLead;
          *p++ = static_cast<unsigned char>(0x80 | (b >> 4));
          *p++ = static_cast<unsigned char>(0x80 | (b & 0x0F));
          elements[count++] = kCommonLevels;
        }
        i += read.length;
        kana = 0;
        markable = SIZE_MAX;
        continue;
      }
      c = read.character;
      i += read.length;
      entry = c < kFirstSupplementary ? table::entryOf(static_cast<char16_t>(c)) : 0;
    }

    const uint32_t primary = entry >> 16;
    const auto kind = static_cast<table::Kind>((entry >> 1) & 0x0F);
    const auto entryLevels = static_cast<uint16_t>(((entry >> 4) & 0x0FF0) | ((entry >> 5) & 0x07));
    twin |= (entry & 1) != 0;

    // The common case first: a letter, digit or sign as it stands.
    if (kind == table::PLAIN || kind == table::HIRAGANA || kind == table::KATAKANA) {
      if (primary < 0x100) {
        markable = count;
        *p++ = static_cast<unsigned char>(primary);
      } else {
        markable = SIZE_MAX;
        *p++ = static_cast<unsigned char>(primary >> 8);
        *p++ = static_cast<unsigned char>(primary);
      }
      elements[count++] = entryLevels;
      kana = kind == table::PLAIN ? 0 : primary;
      kanaIsHiragana = kind == table::HIRAGANA;
      continue;
    }

    switch (kind) {
      case table::IGNORABLE: continue;
      case table::MARK: {
        const unsigned secondary = entryLevels >> 8;
        const bool kanaMark = secondary == kVoicedSecondary || secondary == kSemiVoicedSecondary;
        if (markable != SIZE_MAX && elements[markable] >> 8 == kCommonSecondary && kanaMark == (kana != 0)) {
          // The mark's tertiary weight tells a half-width mark: one more.
          const unsigned tertiary = ((elements[markable] >> 4) & 0x0F) + ((entryLevels >> 4) & 0x0F) - kCommonTertiary;
          elements[markable] = static_cast<uint16_t>(secondary << 8 | tertiary << 4 | (elements[markable] & 0x0F));
          continue;
        }
        break;
      }
      case table::PROLONGED:
        if (kana != 0 && table::kVowel[kana] != 0) {
          *p++ = table::kVowel[kana];
          elements[count++] = levels(kCommonSecondary, kProlongedTertiary, entryLevels & 0x0F);
          kana = 0;
          markable = SIZE_MAX;
          continue;
        }
        break;
      case table::ITERATION_HIRAGANA:
      case table::ITERATION_KATAKANA:
        if (kana != 0 && kanaIsHiragana == (kind == table::ITERATION_HIRAGANA)) {
          *p++ = static_cast<unsigned char>(kana);
          elements[count++] = levels(entryLevels >> 8, kIterationTertiary, entryLevels & 0x0F);
          kana = 0;
          markable = SIZE_MAX;
          continue;
        }
        break;
      default: break;
    }

    // A sign (ー ゝ ヽ and the marks where they read as no kana), or a
    // character placed by its code point.
    kana = 0;
    markable = SIZE_MAX;
    if (primary == 0) {
      p += writeByCodePoint(c, kind == table::KANJI_OUTSIDE || isSupplementaryKanji(c), p);
      elements[count++] = kCommonLevels;
    } else {
      *p++ = static_cast<unsigned char>(primary >> 8);
      *p++ = static_cast<unsigned char>(primary);
      elements[count++] = entryLevels;
    }
  }

  *p++ = kSeparator;
  p += writeLevel(elements, count, 8, kCommonSecondary, p);
  *p++ = kSeparator;
  p += writeLevel(elements, count, 4, 0, p);
  *p++ = kSeparator;
  p += writeLevel(elements, count, 0, kCommonVariant, p);
  if (twin) {
    // The bytes themselves, NUL and 0x01 written as two bytes each.
    *p++ = kSeparator;
    for (size_t i = 0; i < size; ++i) {
      const unsigned char b = bytes[i];
      if (b <= kSeparator) {
        *p++ = kSeparator;
        *p++ = static_cast<unsigned char>(b + 1);
      } else {
        *p++ = b;
      }
    }
  }
  *p++ = '\0';
  return static_cast<size_t>(p - out);
}

}  // namespace

size_t japaneseSortKey(std::string_view text, TextEncoding encoding, unsigned char* out) {
  const auto write = encoding == TextEncoding::SHIFT_JIS ? writeKey<TextEncoding::SHIFT_JIS>
                                                         : writeKey<TextEncoding::UTF8>;
  // A field (999 bytes at most) keeps its elements' levels on the stack.
  constexpr size_t kOnStack = 1024;
  if (text.size() <= kOnStack) {
    uint16_t elements[kOnStack];
    return write(text, out, elements);
  }
  std::vector<uint16_t> elements(text.size());
  return write(text, out, elements.data());
}

int compareJapanese(std::string_view a, std::string_view b, TextEncoding encoding) {
  constexpr size_t kOnStack = 1024;
  unsigned char x[kOnStack];
  unsigned char y[kOnStack];
  std::vector<unsigned char> longX;
  std::vector<unsigned char> longY;
  unsigned char* keyA = x;
  unsigned char* keyB = y;
  if (japaneseSortKeyBound(a.size()) > kOnStack) {
    longX.resize(japaneseSortKeyBound(a.size()));
    keyA = longX.data();
  }
  if (japaneseSortKeyBound(b.size()) > kOnStack) {
    longY.resize(japaneseSortKeyBound(b.size()));
    keyB = longY.data();
  }
  japaneseSortKey(a, encoding, keyA);
  japaneseSortKey(b, encoding, keyB);
  const int result = std::strcmp(reinterpret_cast<const char*>(keyA), reinterpret_cast<const char*>(keyB));
  return (result > 0) - (result < 0);
}

}  // namespace qarvel
