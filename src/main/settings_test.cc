#include "main/settings.h"

#include <gtest/gtest.h>

namespace qarvel {
namespace {

TEST(ThreadsSettingTest, OneHoldsToOneThreadMoreOrUnsetDoNotAnythingElseIsRefused) {
  struct Case {
    std::optional<std::string> setting;
    bool taken;
    bool oneThread;
  };
  const Case cases[] = {
      {std::nullopt, true, false}, {"1", true, true},    {"01", true, true},
      {"2", true, false},          {"64", true, false},  {"0", false, false},
      {"", false, false},          {" 1", false, false}, {"1 ", false, false},
      {"-1", false, false},        {"+2", false, false}, {"one", false, false},
      {"1.0", false, false},       {"１", false, false}, {"9999999999", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting.value_or("(unset)"));
    bool oneThread = true;
    EXPECT_EQ(parseThreadsSetting(c.setting, &oneThread), c.taken);
    if (c.taken) {
      EXPECT_EQ(oneThread, c.oneThread);
    }
  }
}

TEST(RunsFolderSettingTest, TheValueWithoutItsBlanksOrNoneForTheOutputsFolder) {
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

}  // namespace
}  // namespace qarvel
