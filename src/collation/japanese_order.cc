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

constexpr uint8_t kCommonSecondary = 1;
constexpr uint8_t kVoicedSecondary = 2;
constexpr uint8_t kSemiVoicedSecondary = 3;
// Tertiary: ー read as a vowel, then small kana (one more with a
// half-width voiced mark), ゝ ヽ read as the kana before, then the common
// weight (lower case, kana, everything else; one more with a half-width
// voiced mark), capitals, the final sigma.
constexpr uint8_t kProlongedTertiary = 1;
constexpr uint8_t kIterationTertiary = 4;
constexpr uint8_t kCommonTertiary = 6;
constexpr uint8_t kCommonVariant = 1;

// Primary weights by code point: kanji outside JIS X 0208 (the unified
// ideographs and the compatibility ones, then extension A, then the
// rest), then every other character, then bytes that are not text.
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

Read readUtf8(const unsigned char* p, size_t size) {
  const size_t length = utf8CharacterLength(
      std::string_view(reinterpret_cast<const char*>(p), size));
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

bool isKanji(char32_t c) {
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Writes the primary of a character that the table places by its code
// point; returns the bytes written.
size_t writeByCodePoint(char32_t c, unsigned char* out) {
  uint32_t value = c;
  out[0] = kOtherLead;
  if (isKanji(c)) {
    const uint32_t group = (c >= 0x3400 && c <= 0x4DBF) ? 1 : c >= 0x20000 ? 2 : 0;
    value = group << 18 | (c & 0x3FFFF);
    out[0] = kKanjiOutsideLead;
  }
  out[1] = static_cast<unsigned char>(0x80 | ((value >> 14) & 0x7F));
  out[2] = static_cast<unsigned char>(0x80 | ((value >> 7) & 0x7F));
  out[3] = static_cast<unsigned char>(0x80 | (value & 0x7F));
  return 4;
}

// Writes `weights` (1 to 15 each) two to a byte; returns the bytes written.
size_t writeNibbles(const unsigned char* weights, size_t count, unsigned char* out) {
  size_t n = 0;
  for (size_t i = 0; i < count; i += 2) {
    const unsigned high = weights[i];
    const unsigned low = i + 1 < count ? weights[i + 1] : 0;
    out[n++] = static_cast<unsigned char>(high << 4 | low);
  }
  return n;
}

size_t withoutTrailing(const unsigned char* weights, size_t count, unsigned char common) {
  while (count > 0 && weights[count - 1] == common) --count;
  return count;
}

}  // namespace

size_t japaneseSortKey(std::string_view text, TextEncoding encoding, unsigned char* out) {
  const size_t size = text.size();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  // Each element's secondary, tertiary and variant weights wait past where
  // the primaries can reach (4 bytes a text byte at most) until the
  // primaries are written.
  unsigned char* secondaries = out + 5 * size + 8;
  unsigned char* tertiaries = secondaries + size;
  unsigned char* variants = tertiaries + size;
  const ShiftJisCharacters* sjis = encoding == TextEncoding::SHIFT_JIS ? &shiftJisCharacters() : nullptr;
  const uint32_t* ascii = table::kBlocks[table::kBlockOf[0]];

  size_t n = 0;      // key bytes
  size_t count = 0;  // elements
  bool twin = false;
  // The kana letter just before (its primary, one byte), for ー ゝ ヽ and
  // the voiced marks; 0 for none. The element before, where a mark may
  // take its place as its secondary weight.
  uint8_t kana = 0;
  table::Kind kanaKind = table::OTHER;
  size_t markable = SIZE_MAX;

  const auto element = [&](uint8_t secondary, uint8_t tertiary, uint8_t variant) {
    secondaries[count] = secondary;
    tertiaries[count] = tertiary;
    variants[count] = variant;
    ++count;
  };

  for (size_t i = 0; i < size;) {
    char32_t c = bytes[i];
    uint32_t entry;
    if (c < 0x80) {
      entry = ascii[c];
      ++i;
    } else {
      const Read read = sjis != nullptr ? readShiftJis(bytes + i, size - i, *sjis)
                                        : readUtf8(bytes + i, size - i);
      if (read.reading == Reading::CUT) {
        // The last character cut short (a field cut at its limit): left
        // out, but for the bytes, which order the text after the same
        // text without it.
        twin = true;
        break;
      }
      if (read.reading == Reading::NOT_TEXT) {
        for (size_t k = 0; k < read.length; ++k) {
          const unsigned char b = bytes[i + k];
          out[n++] = kNotTextLead;
          out[n++] = static_cast<unsigned char>(0x80 | (b >> 4));
          out[n++] = static_cast<unsigned char>(0x80 | (b & 0x0F));
          element(kCommonSecondary, kCommonTertiary, kCommonVariant);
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

    uint32_t primary = entry >> 16;
    uint8_t secondary = (entry >> 12) & 0x0F;
    uint8_t tertiary = (entry >> 8) & 0x0F;
    const uint8_t variant = entry == 0 ? kCommonVariant : (entry >> 5) & 0x07;
    const auto kind = static_cast<table::Kind>((entry >> 1) & 0x0F);
    twin |= (entry & 1) != 0;

    switch (kind) {
      case table::IGNORABLE: continue;
      case table::MARK: {
        const bool kanaMark = secondary == kVoicedSecondary || secondary == kSemiVoicedSecondary;
        if (markable != SIZE_MAX && secondaries[markable] == kCommonSecondary &&
            kanaMark == (kana != 0)) {
          secondaries[markable] = secondary;
          tertiaries[markable] = static_cast<uint8_t>(tertiaries[markable] + tertiary - kCommonTertiary);
          continue;
        }
        break;
      }
      case table::PROLONGED:
        if (kana != 0 && table::kVowel[kana] != 0) {
          primary = table::kVowel[kana];
          secondary = kCommonSecondary;
          tertiary = kProlongedTertiary;
          out[n++] = static_cast<unsigned char>(primary);
          element(secondary, tertiary, variant);
          kana = 0;
          markable = SIZE_MAX;
          continue;
        }
        break;
      case table::ITERATION_HIRAGANA:
      case table::ITERATION_KATAKANA:
        if (kana != 0 && (kanaKind == table::HIRAGANA) == (kind == table::ITERATION_HIRAGANA)) {
          out[n++] = kana;
          element(secondary, kIterationTertiary, variant);
          kana = 0;
          markable = SIZE_MAX;
          continue;
        }
        break;
      case table::HIRAGANA:
      case table::KATAKANA:
        out[n++] = static_cast<unsigned char>(primary);
        markable = count;
        element(secondary, tertiary, variant);
        kana = static_cast<uint8_t>(primary);
        kanaKind = kind;
        continue;
      default: break;
    }

    kana = 0;
    markable = SIZE_MAX;
    if (primary == 0) {
      n += writeByCodePoint(c, out + n);
      element(kCommonSecondary, kCommonTertiary, kCommonVariant);
    } else if (primary < 0x100) {
      markable = count;
      out[n++] = static_cast<unsigned char>(primary);
      element(secondary, tertiary, variant);
    } else {
      out[n++] = static_cast<unsigned char>(primary >> 8);
      out[n++] = static_cast<unsigned char>(primary);
      element(secondary, tertiary, variant);
    }
  }

  out[n++] = kSeparator;
  n += writeNibbles(secondaries, withoutTrailing(secondaries, count, kCommonSecondary), out + n);
  out[n++] = kSeparator;
  n += writeNibbles(tertiaries, count, out + n);
  out[n++] = kSeparator;
  n += writeNibbles(variants, withoutTrailing(variants, count, kCommonVariant), out + n);
  if (twin) {
    // The bytes themselves, NUL and 0x01 written as two bytes each.
    out[n++] = kSeparator;
    for (size_t i = 0; i < size; ++i) {
      const unsigned char b = bytes[i];
      if (b <= kSeparator) {
        out[n++] = kSeparator;
        out[n++] = static_cast<unsigned char>(b + 1);
      } else {
        out[n++] = b;
      }
    }
  }
  out[n++] = '\0';
  return n;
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
