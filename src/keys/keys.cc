#include "keys/keys.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "fieldaccess/fieldaccess.h"
#include "chars/japanese.h"
#include "chars/unicode.h"

namespace qarvel {

void stripLineEnd(char* text) { stripLineEnd(text, std::strlen(text)); }

size_t stripLineEnd(char* text, size_t length) {
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n')) {
    text[--length] = '\0';
  }
  return length;
}

Status readTitleLine(TextInput& in, LineBuffer* title, TitleFault* fault) {
  TitleFault found = TitleFault::NONE;
  switch (in.readRecord(*title)) {
    case LineRead::LINE: break;
    case LineRead::END_OF_DATA: found = TitleFault::NO_DATA; break;
    case LineRead::READ_FAILED: found = TitleFault::READ_FAILED; break;
    case LineRead::NO_MEMORY: return ERR_LOAD_MEMORY;
  }
  if (found == TitleFault::NONE) {
    const bool lineEnded = title->size() > 0 && title->data()[title->size() - 1] == '\n';
    const bool startsWithNul = title->size() > 0 && title->data()[0] == '\0';
    if (!lineEnded && in.crEndsLinesBefore(static_cast<uint64_t>(in.tell()))) {
      found = TitleFault::NO_LINE_END;
    } else if (title->cutToText() == 0) {
      found = startsWithNul ? TitleFault::STARTS_WITH_NUL : TitleFault::EMPTY;
    }
  }
  if (fault != nullptr) *fault = found;
  return found == TitleFault::NONE ? SUCCESS : ERR_TITLE_LINE;
}

namespace {

// The type of a type letter, or false when it is none.
bool typeOf(char letter, KeyType* type) {
  switch (letter) {
    case 's': case 'S': *type = KeyType::TEXT; return true;
    case 'l': case 'L': *type = KeyType::INTEGER; return true;
    case 'd': case 'D': *type = KeyType::REAL; return true;
    case 't': case 'T': *type = KeyType::DATE; return true;
    case 'j': case 'J': *type = KeyType::JAPANESE; return true;
    default: return false;
  }
}

// Whether an order letter is descending, or false when it is none.
bool directionOf(char letter, bool* descending) {
  switch (letter) {
    case 'u': case 'U': *descending = false; return true;
    case 'd': case 'D': *descending = true; return true;
    default: return false;
  }
}

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The ASCII letter that starts `text`, its length in bytes in `*length`:
// an ASCII letter, or one that a full-width letter stands for
// (chars/japanese.h), in UTF-8 or Shift_JIS. 0 where it starts with none.
char letterAt(std::string_view text, size_t* length) {
  *length = 1;
  if (text.empty()) return 0;
  if (isAsciiLetter(text[0])) return text[0];
  const chars::Narrow wide = chars::narrowAt(text.data(), text.size());
  if (wide.length == 0 || !isAsciiLetter(wide.ascii)) return 0;
  *length = static_cast<size_t>(wide.length);
  return wide.ascii;
}

// The length of the character that starts `text` (not empty): a whole
// UTF-8 sequence, else a Shift_JIS pair, else one byte. A name may be
// either; a byte pair that reads as both is the same in both readings
// here, since no blank or line break is part of one.
size_t characterAt(std::string_view text) {
  const size_t length = utf8CharacterLength(text);
  if (length > 0) return length;
  return chars::isShiftJisLead(static_cast<unsigned char>(text[0])) && text.size() >= 2 ? 2 : 1;
}

bool isLineBreak(std::string_view c) { return c == "\r" || c == "\n"; }

// A space or a TAB, or the ideographic space that stands for a space.
bool isBlank(std::string_view c) {
  if (c.size() == 1) return c[0] == ' ' || c[0] == '\t';
  const chars::Narrow wide = chars::narrowAt(c.data(), c.size());
  return static_cast<size_t>(wide.length) == c.size() && wide.ascii == ' ';
}

// The characters of `text`, each as a view into it.
std::vector<std::string_view> charactersOf(std::string_view text) {
  std::vector<std::string_view> characters;
  for (size_t i = 0; i < text.size();) {
    const size_t length = characterAt(text.substr(i));
    characters.push_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

// `text` without the blanks and line breaks at either end.
std::string_view trimmed(std::string_view text) {
  const std::vector<std::string_view> characters = charactersOf(text);
  size_t first = 0;
  size_t last = characters.size();
  const auto space = [](std::string_view c) { return isBlank(c) || isLineBreak(c); };
  while (first < last && space(characters[first])) ++first;
  while (last > first && space(characters[last - 1])) --last;
  if (first == last) return {};
  const size_t start = static_cast<size_t>(characters[first].data() - text.data());
  const size_t end = static_cast<size_t>(characters[last - 1].data() - text.data()) +
                     characters[last - 1].size();
  return text.substr(start, end - start);
}

// Whether the field text `field` and the name `name` are equal but for
// blanks at either end and the field's line breaks (fieldNamed, 4).
bool equalButForBreaks(std::string_view field, std::string_view name) {
  name = trimmed(name);
  if (name.empty()) return false;
  const std::vector<std::string_view> characters = charactersOf(trimmed(field));
  size_t at = 0;  // in `name`
  const auto takes = [&](std::string_view c) {
    if (name.substr(at, c.size()) != c) return false;
    at += c.size();
    return true;
  };
  for (size_t i = 0; i < characters.size();) {
    if (!isBlank(characters[i]) && !isLineBreak(characters[i])) {
      if (!takes(characters[i++])) return false;
      continue;
    }
    // A run of blanks and breaks: with a break in it, any run of blanks of
    // the name; else the same blanks.
    size_t end = i;
    bool broken = false;
    while (end < characters.size() && (isBlank(characters[end]) || isLineBreak(characters[end]))) {
      broken = broken || isLineBreak(characters[end]);
      ++end;
    }
    if (broken) {
      while (at < name.size()) {
        const std::string_view c = name.substr(at, characterAt(name.substr(at)));
        if (!isBlank(c) && !isLineBreak(c)) break;
        at += c.size();
      }
    } else {
      for (; i < end; ++i) {
        if (!takes(characters[i])) return false;
      }
    }
    i = end;
  }
  return at == name.size();
}

// The number of the first title field equal to `name`, or 0 for none. With
// `afterMark`, only field 1, without the byte-order mark it starts with.
int32_t fieldNumberOf(const TitleFields& title, std::string_view name, bool afterMark) {
  // A field text is at most kFieldTextMax bytes: a longer name equals none.
  if (name.size() > kFieldTextMax) return 0;
  if (afterMark) {
    if (title.size() < 1) return 0;
    const std::string_view first = title[0];
    return first.starts_with(kByteOrderMark) && first.substr(kByteOrderMark.size()) == name;
  }
  for (size_t f = 0; f < title.size(); ++f) {
    if (title[f] == name) return static_cast<int32_t>(f + 1);
  }
  return 0;
}

}  // namespace

TitleFields::TitleFields(const char* title) { readPlain(title); }

void TitleFields::readPlain(const char* title) {
  const int32_t fields = FieldCount(title);
  char fieldText[kFieldTextMax + 1];
  names_.reserve(static_cast<size_t>(fields));
  for (int32_t f = 1; f <= fields; ++f) {
    FieldText(title, fieldText, f);
    names_.emplace_back(fieldText);
  }
}

bool TitleFields::read(const LineBuffer& title, const Dialect& dialect) {
  names_.clear();
  try {
    if (dialect.separator == '\t' && !title.quoted()) {
      readPlain(title.data());
      return true;
    }
    char text[kFieldTextMax];
    splitFields({title.data(), title.size()}, dialect, INT32_MAX,
                [&](int32_t, const Field& field) {
                  names_.emplace_back(text, unquote(field, text, sizeof text));
                  return true;
                });
  } catch (const std::bad_alloc&) {
    names_.clear();
    return false;
  }
  return true;
}

Status readKeyLetters(std::string_view argument, KeyLetters* letters, size_t* badLetter) {
  size_t typeLength = 0;
  size_t orderLength = 0;
  size_t bad = 0;
  if (!typeOf(letterAt(argument, &typeLength), &letters->type)) {
    bad = 0;
  } else if (!directionOf(letterAt(argument.substr(std::min(typeLength, argument.size())),
                                   &orderLength),
                          &letters->descending)) {
    bad = std::min(typeLength, argument.size());
  } else {
    letters->nameStart = typeLength + orderLength;
    return SUCCESS;
  }
  if (badLetter != nullptr) *badLetter = bad;
  return ERR_KEY_FORMAT;
}

std::optional<uint32_t> columnNumberOf(std::string_view name) {
  name = trimmed(name);
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  uint64_t number = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    number = std::min<uint64_t>(number * 10 + static_cast<uint64_t>(c - '0'), UINT32_MAX);
  }
  return static_cast<uint32_t>(number);
}

std::string withoutBlanks(std::string_view name) {
  std::string kept;
  for (std::string_view c : charactersOf(name)) {
    if (!isBlank(c) && !isLineBreak(c)) kept += c;
  }
  return kept;
}

int32_t fieldNamed(const TitleFields& title, std::string_view name,
                   std::optional<std::string_view> otherName) {
  const std::optional<std::string_view> names[2] = {name, otherName};
  for (bool afterMark : {false, true}) {
    for (const std::optional<std::string_view>& each : names) {
      if (!each) continue;
      if (const int32_t field = fieldNumberOf(title, *each, afterMark)) return field;
    }
  }
  for (size_t f = 0; f < title.size(); ++f) {
    std::string_view text = title[f];
    if (f == 0 && text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    for (const std::optional<std::string_view>& each : names) {
      if (each && equalButForBreaks(text, *each)) return static_cast<int32_t>(f + 1);
    }
  }
  const std::optional<uint32_t> column = columnNumberOf(name);
  if (column && *column >= 1 && *column <= title.size()) return static_cast<int32_t>(*column);
  return 0;
}

Status parseSortKey(const char* argument, const TitleFields& title, KeyTable* keys,
                    const char* otherForm, size_t* badLetter) {
  if (keys->keyCount() == KeyTable::kMaxKeys) return ERR_KEY_COUNT;
  KeyLetters letters;
  if (Status status = readKeyLetters(argument, &letters, badLetter)) return status;
  // The other form's letters may be of another length (full-width ones);
  // where they cannot be read, it is no form of this key.
  std::optional<std::string_view> otherName;
  KeyLetters otherLetters;
  if (otherForm != nullptr && readKeyLetters(otherForm, &otherLetters) == SUCCESS) {
    otherName = std::string_view(otherForm).substr(otherLetters.nameStart);
  }
  const int32_t field =
      fieldNamed(title, std::string_view(argument).substr(letters.nameStart), otherName);
  if (field == 0) return ERR_KEY_FIELD;
  keys->add({field, letters.type, letters.descending});
  return SUCCESS;
}

}  // namespace qarvel
