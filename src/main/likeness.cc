#include "main/likeness.h"

#include "platform/unicode.h"

namespace qarvel {
namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The ASCII form of the Shift_JIS character `lead` `trail`, or 0 where it
// has none: the full-width space, digits, letters and the signs that
// field names hold.
char asciiOfShiftJis(unsigned char lead, unsigned char trail) {
  if (lead == 0x82) {
    if (trail >= 0x4F && trail <= 0x58) return static_cast<char>('0' + (trail - 0x4F));
    if (trail >= 0x60 && trail <= 0x79) return static_cast<char>('A' + (trail - 0x60));
    if (trail >= 0x81 && trail <= 0x9A) return static_cast<char>('a' + (trail - 0x81));
    return 0;
  }
  if (lead != 0x81) return 0;
  switch (trail) {
    case 0x40: return ' ';
    case 0x44: return '.';
    case 0x46: return ':';
    case 0x51: return '_';
    case 0x5E: return '/';
    case 0x69: return '(';
    case 0x6A: return ')';
    case 0x7B: return '+';
    case 0x7C: return '-';
    case 0x93: return '%';
    case 0x94: return '#';
    case 0x95: return '&';
    case 0x96: return '*';
    case 0x97: return '@';
    default: return 0;
  }
}

bool isShiftJisLead(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

}  // namespace

std::string foldCaseAndWidth(std::string_view name) {
  std::string folded;
  for (size_t i = 0; i < name.size();) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(name[i + k]); };
    // A whole UTF-8 character first: U+FF01 to U+FF5E are EF BC 81 to
    // EF BD 9E, the ideographic space E3 80 80.
    const size_t length = utf8SequenceLength(byte(0));
    bool whole = length > 1 && i + length <= name.size();
    for (size_t k = 1; whole && k < length; ++k) whole = (byte(k) & 0xC0) == 0x80;
    if (whole) {
      const uint32_t point = length == 3 ? (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 |
                                               (byte(2) & 0x3Fu)
                                         : 0;
      if (point >= 0xFF01 && point <= 0xFF5E) {
        folded += lowerAscii(static_cast<char>(point - 0xFEE0));
      } else if (point == 0x3000) {
        folded += ' ';
      } else {
        folded.append(name.substr(i, length));
      }
      i += length;
    } else if (isShiftJisLead(byte(0)) && i + 1 < name.size()) {
      const char ascii = asciiOfShiftJis(byte(0), byte(1));
      if (ascii != 0) {
        folded += lowerAscii(ascii);
      } else {
        folded.append(name.substr(i, 2));
      }
      i += 2;
    } else {
      folded += lowerAscii(name[i]);
      ++i;
    }
  }
  return folded;
}

std::optional<size_t> likeNamedField(const TitleFields& title, std::string_view name) {
  const std::string folded = foldCaseAndWidth(name);
  for (size_t f = 0; f < title.size(); ++f) {
    if (title[f] != name && foldCaseAndWidth(title[f]) == folded) return f;
  }
  return std::nullopt;
}

std::optional<size_t> blankLikeField(const TitleFields& title, std::string_view name) {
  const std::string kept = withoutBlanks(name);
  if (kept.empty()) return std::nullopt;
  for (size_t f = 0; f < title.size(); ++f) {
    if (title[f] != name && withoutBlanks(title[f]) == kept) return f;
  }
  return std::nullopt;
}

}  // namespace qarvel
