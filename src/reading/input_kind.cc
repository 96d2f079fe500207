/*
 * Reads the first eight bytes of a file and compares them with a short table of signatures;
 * without a match the kind is TEXT.
 */
#include "reading/input_kind.h"

#include <cstring>
#include <string_view>

namespace qarvel {

InputKind inputKindOf(RawInputFile& file) {
  struct Signature {
    std::string_view bytes;
    InputKind kind;
  };
  static constexpr Signature kSignatures[] = {
      {{"PK\x03\x04", 4}, InputKind::WORKBOOK},
      {{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8}, InputKind::WORKBOOK},
      {{"%PDF-", 5}, InputKind::PDF},
  };
  char first[8];
  const int64_t got = file.readAt(0, first, sizeof first);
  if (got <= 0) return InputKind::TEXT;
  // Only the bytes read count: a file of three bytes cannot match a signature of four.
  const std::string_view start(first, static_cast<size_t>(got));
  for (const Signature& signature : kSignatures) {
    if (start.starts_with(signature.bytes)) return signature.kind;
  }
  return InputKind::TEXT;
}

}  // namespace qarvel
