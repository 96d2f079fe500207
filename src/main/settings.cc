/*
 * readSetting and runsFolderSetting clean a value through trimmedSetting; parseThreadsSetting
 * trims nothing, so its text must come already trimmed.
 */
#include "main/settings.h"

#include "platform/platform.h"

namespace qarvel {

std::optional<std::string> trimmedSetting(std::optional<std::string> value) {
  if (!value) return value;
  const size_t first = value->find_first_not_of(" \t");
  // Blanks alone give an empty string, not none, so the value still counts as set:
  // parseThreadsSetting refuses it but accepts an unset one.
  if (first == std::string::npos) return std::string();
  const size_t last = value->find_last_not_of(" \t");
  return value->substr(first, last - first + 1);
}

std::optional<std::string> readSetting(const char* name) {
  return trimmedSetting(environmentVariable(name));
}

bool parseThreadsSetting(const std::optional<std::string>& setting, bool* oneThread) {
  *oneThread = false;
  if (!setting) return true;
  const std::string& text = *setting;
  if (text.empty() || text.size() > 9) return false;  // 9 digits: no overflow, none needed
  unsigned count = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    count = count * 10 + static_cast<unsigned>(c - '0');
  }
  // Refuses "0" and "000"; leading zeros are otherwise let through, so "01" counts as 1.
  if (count == 0) return false;
  *oneThread = count == 1;
  return true;
}

std::string runsFolderSetting(const std::optional<std::string>& setting) {
  return trimmedSetting(setting).value_or("");
}

}  // namespace qarvel
