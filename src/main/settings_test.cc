/*
 * Table-driven tests that pass values straight to the parsing and trimming functions, so no case
 * depends on the environment. A failing case is named by its value, or "(unset)" for none.
 */
#include "main/settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qarvel {
namespace {

TEST(ThreadsSettingTest, OneHoldsToOneThreadMoreOrUnsetDoNotAnythingElseIsRefused) {
  struct Case {
    std::optional<std::string> setting;
    bool taken;
    bool oneThread;
  };
  // "9999999999" is refused for its ten characters before a digit is read; the full-width "１" is
  // no ASCII digit in any of its bytes.
  const Case cases[] = {
      {std::nullopt, true, false}, {"1", true, true},    {"01", true, true},
      {"2", true, false},          {"64", true, false},  {"0", false, false},
      {"", false, false},          {" 1", false, false}, {"1 ", false, false},
      {"-1", false, false},        {"+2", false, false}, {"one", false, false},
      {"1.0", false, false},       {"１", false, false}, {"9999999999", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting.value_or("(unset)"));
    // Starts true, so a parser that left it unwritten would fail the accepted cases that expect
    // false.
    bool oneThread = true;
    EXPECT_EQ(parseThreadsSetting(c.setting, &oneThread), c.taken);
    if (c.taken) {
      EXPECT_EQ(oneThread, c.oneThread);
    }
  }
}

TEST(RunsFolderSettingTest, TheValueWithoutItsBlanksOrNoneForTheOutputsFolder) {
  // "my work" keeps its inner blank; unset, empty and blank values all give the same empty folder.
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, ""},       {"", ""},         {" \t ", ""},
      {"/tmp", "/tmp"},         {" /tmp\t", "/tmp"}, {"my work", "my work"},
      {" C:\\Temp ", "C:\\Temp"},
  };
  for (const auto& [setting, folder] : cases) {
    SCOPED_TRACE(setting.value_or("(unset)"));
    EXPECT_EQ(runsFolderSetting(setting), folder);
  }
}

TEST(SettingsTest, BlanksAndTabsAroundAValueAreNoPartOfIt) {
  // Comparing optionals tells "  ", which becomes an empty string, from an unset value, which
  // stays none.
  const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
      {std::nullopt, std::nullopt}, {"8M", "8M"},   {"8M ", "8M"}, {" \t8M\t ", "8M"},
      {"8 M", "8 M"},               {"  ", ""},     {"", ""},
      {"\u3000on", "\u3000on"},  // the ideographic space is no blank here
  };
  for (const auto& [value, trimmed] : cases) {
    SCOPED_TRACE(value.value_or("(unset)"));
    EXPECT_EQ(trimmedSetting(value), trimmed);
  }
}

}  // namespace
}  // namespace qarvel
