#include "reading/quoting.h"

namespace qarvel {
namespace {

// `text` with its ASCII capitals made small.
std::string asciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return lower;
}

}  // namespace

Dialect dialectOf(std::string_view path, bool quoting) {
  const bool csv = asciiLower(path).ends_with(".csv");
  return {csv ? ',' : '\t', quoting};
}

bool parseQuotingSetting(const std::optional<std::string>& setting, bool* quoting) {
  if (!setting) {
    *quoting = true;
    return true;
  }
  const std::string lower = asciiLower(*setting);
  if (lower != "on" && lower != "off") return false;
  *quoting = lower == "on";
  return true;
}

bool fieldAt(std::string_view record, const FieldEnd* ends, size_t count, int32_t number,
             Field* field) {
  if (number < 1 || static_cast<size_t>(number) > count) return false;
  const size_t i = static_cast<size_t>(number) - 1;
  const size_t start = i == 0 ? 0 : ends[i - 1].end + 1;
  field->raw = record.substr(start, ends[i].end - start);
  field->quoted = ends[i].quoted;
  // A quoted first field stands after the record's mark, where it has one.
  field->lead = i == 0 && field->quoted && record.starts_with(kByteOrderMark)
                    ? kByteOrderMark.size()
                    : 0;
  return true;
}

size_t unquote(const Field& field, char* out, size_t room, char tab, bool* tabs) {
  const char* p = field.raw.data();
  const char* end = p + field.raw.size();
  // A local: `out` may alias the field as far as the compiler knows.
  const bool quoted = field.quoted;
  size_t n = 0;
  if (quoted) {
    for (size_t i = 0; i < field.lead && n < room; ++i) out[n++] = p[i];
    // The content: between the opening and the closing quote.
    --end;
    p += field.lead + 1;
  }
  bool any = false;
  // TABs and quotes are rare: each costs a branch only where it stands.
  while (p < end && n < room) {
    const char c = *p++;
    if (c == '\t') {
      any = true;
      out[n++] = tab;
      continue;
    }
    out[n++] = c;
    if (quoted && c == '"') ++p;  // `""` is one quote
  }
  if (tabs != nullptr) *tabs = any;
  return n;
}

}  // namespace qarvel
