#include "keys/keys.h"

#include <cstring>
#include <new>

#include "fieldaccess/fieldaccess.h"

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

Status parseSortKey(const char* argument, const TitleFields& title, KeyTable* keys,
                    const char* otherForm, size_t* badLetter) {
  if (keys->keyCount() == KeyTable::kMaxKeys) return ERR_KEY_COUNT;
  SortKey key;
  const bool typed = typeOf(argument[0], &key.type);
  if (!typed || !directionOf(argument[1], &key.descending)) {
    if (badLetter != nullptr) *badLetter = typed ? 1 : 0;
    return ERR_KEY_FORMAT;
  }

  // The letters are ASCII, alike in every form of the argument.
  const char* names[2] = {argument + 2, otherForm != nullptr ? otherForm + 2 : nullptr};
  int32_t field = 0;
  for (bool afterMark : {false, true}) {
    for (const char* name : names) {
      if (field == 0 && name != nullptr) field = fieldNumberOf(title, name, afterMark);
    }
  }
  if (field == 0) return ERR_KEY_FIELD;
  key.fieldNumber = field;
  keys->add(key);
  return SUCCESS;
}

}  // namespace qarvel
