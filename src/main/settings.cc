#include "main/settings.h"

namespace qarvel {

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
  if (count == 0) return false;
  *oneThread = count == 1;
  return true;
}

std::string runsFolderSetting(const std::optional<std::string>& setting) {
  if (!setting) return "";
  const std::string& text = *setting;
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace qarvel
