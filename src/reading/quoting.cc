#include "reading/quoting.h"

#include <cstring>

namespace qarvel {

Dialect dialectOf(std::string_view path, bool quoting) {
  constexpr std::string_view kCsv = ".csv";
  bool csv = path.size() >= kCsv.size();
  for (size_t i = 0; csv && i < kCsv.size(); ++i) {
    const char c = path[path.size() - kCsv.size() + i];
    csv = (c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c) == kCsv[i];
  }
  return {csv ? ',' : '\t', quoting};
}

bool parseQuotingSetting(const std::optional<std::string>& setting, bool* quoting) {
  if (!setting) {
    *quoting = true;
    return true;
  }
  std::string lower = *setting;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  if (lower != "on" && lower != "off") return false;
  *quoting = lower == "on";
  return true;
}

QuoteEnd scanQuoted(const char* p, const char* end, char separator, bool atDataEnd,
                    const char** at) {
  for (;;) {
    const char* quote =
        p < end ? static_cast<const char*>(std::memchr(p, '"', static_cast<size_t>(end - p)))
                : nullptr;
    if (quote == nullptr) return QuoteEnd::OPEN;
    *at = quote;
    if (quote + 1 == end) return atDataEnd ? QuoteEnd::CLOSED : QuoteEnd::OPEN;
    const char next = quote[1];
    if (next == '"') {
      p = quote + 2;  // one quote, inside the field
      continue;
    }
    return next == separator || next == '\n' ? QuoteEnd::CLOSED : QuoteEnd::LONE;
  }
}

size_t unquote(const Field& field, char* out, size_t room) {
  if (!field.quoted) {
    const size_t n = field.raw.size() < room ? field.raw.size() : room;
    std::memcpy(out, field.raw.data(), n);
    return n;
  }
  size_t n = 0;
  const char* p = field.raw.data();
  for (size_t i = 0; i < field.lead && n < room; ++i) out[n++] = p[i];
  // The content: between the opening and the closing quote.
  const char* end = p + field.raw.size() - 1;
  p += field.lead + 1;
  while (p < end && n < room) {
    out[n++] = *p;
    p += *p == '"' ? 2 : 1;  // `""` is one quote
  }
  return n;
}

namespace quoting_detail {

const char* plainEnd(const char* p, const char* end, char separator) {
  if (p >= end) return end;
  const void* stop = std::memchr(p, separator, static_cast<size_t>(end - p));
  return stop != nullptr ? static_cast<const char*>(stop) : end;
}

}  // namespace quoting_detail

}  // namespace qarvel
