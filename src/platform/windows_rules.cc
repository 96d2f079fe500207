#include "platform/windows_rules.h"

#include "chars/unicode.h"

namespace qarvel::windows {

std::string toUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A surrogate pair is one code point; a lone surrogate stands alone.
    if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      c = fromSurrogates(c, text[i + 1]);
      ++i;
    }
    char bytes[4];
    out.append(bytes, encodeUtf8(c, bytes));
  }
  return out;
}

bool toUtf16(std::string_view text, std::u16string* out) {
  out->clear();
  out->reserve(text.size());
  bool afterHighSurrogate = false;  // the last code point was D800..DBFF
  size_t i = 0;
  while (i < text.size()) {
    // Whole UTF-8 characters, and the lone surrogates that WTF-8 adds.
    const size_t length = utf8CharacterLength(text.substr(i), Surrogates::TAKEN);
    if (length == 0) return false;
    const char32_t c = decodeUtf8(reinterpret_cast<const unsigned char*>(text.data() + i), length);
    // A high and a low surrogate written one after the other would read
    // back as one character: toUtf8 writes that as a pair, never so.
    if (afterHighSurrogate && isLowSurrogate(c)) return false;
    afterHighSurrogate = isHighSurrogate(c);
    i += length;
    if (c >= kFirstSupplementary) {
      out->push_back(highSurrogateOf(c));
      out->push_back(lowSurrogateOf(c));
    } else {
      out->push_back(static_cast<char16_t>(c));
    }
  }
  return true;
}

std::vector<std::string> splitCommandLine(std::string_view line) {
  std::vector<std::string> arguments;
  size_t p = 0;
  auto blank = [&](size_t at) { return at < line.size() && (line[at] == ' ' || line[at] == '\t'); };

  // The program name: quotes group and are dropped; nothing escapes.
  std::string name;
  for (bool quoted = false; p < line.size() && (quoted || !blank(p)); ++p) {
    if (line[p] == '"') {
      quoted = !quoted;
    } else {
      name += line[p];
    }
  }
  arguments.push_back(name);

  for (;;) {
    while (blank(p)) ++p;
    if (p >= line.size()) break;
    std::string argument;
    bool quoted = false;
    while (p < line.size() && (quoted || !blank(p))) {
      size_t slashes = 0;
      while (p < line.size() && line[p] == '\\') {
        ++slashes;
        ++p;
      }
      if (p < line.size() && line[p] == '"') {
        argument.append(slashes / 2, '\\');
        if (slashes % 2 == 1) {
          argument += '"';
        } else if (quoted && p + 1 < line.size() && line[p + 1] == '"') {
          argument += '"';  // "" inside quotes: one quote, still quoted
          ++p;
        } else {
          quoted = !quoted;
        }
        ++p;
      } else {
        argument.append(slashes, '\\');
        if (p < line.size() && (quoted || !blank(p))) argument += line[p++];
      }
    }
    arguments.push_back(argument);
  }
  return arguments;
}

bool namesAStream(std::string_view path) {
  size_t start = path.find_last_of("\\/");
  start = start == std::string_view::npos ? 0 : start + 1;
  std::string_view last = path.substr(start);
  // "C:name" is a name on drive C, relative to its current folder.
  if (start == 0 && last.size() >= 2 && last[1] == ':' &&
      ((last[0] | 0x20) >= 'a' && (last[0] | 0x20) <= 'z')) {
    last.remove_prefix(2);
  }
  return last.find(':') != std::string_view::npos;
}

std::u16string extendedLengthPath(std::u16string_view fullPath) {
  auto slash = [](char16_t c) { return c == u'\\' || c == u'/'; };
  if (fullPath.size() >= 3 && fullPath[1] == u':' && slash(fullPath[2])) {
    return u"\\\\?\\" + std::u16string(fullPath);
  }
  if (fullPath.size() >= 3 && slash(fullPath[0]) && slash(fullPath[1]) &&
      fullPath[2] != u'?' && fullPath[2] != u'.') {
    return u"\\\\?\\UNC\\" + std::u16string(fullPath.substr(2));
  }
  return std::u16string(fullPath);
}

}  // namespace qarvel::windows
