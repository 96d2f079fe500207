#include "main/messages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testing/memory_output.h"

namespace qarvel {
namespace {

using testing::MemoryOutput;

std::string failure(Status status, const std::string& path) {
  MemoryOutput out;
  reportFailure(status, path.c_str(), out, TextForm::SHIFT_JIS);
  return out.bytes;
}

// The usage text in Shift_JIS, each line ending CR LF.
const std::string kUsage =
    "usage\x81" "F>qarvel input_file output_file {s|l|d}{U|D]\x83t\x83" "B\x81[\x83\x8B"
    "\x83h\x96\xBC\x81" "E\x81" "E\r\n"
    "\x81@\x81@\x81@\x81@\x81@s\x81" "F\x95\xB6\x8E\x9A\x97\xF1\x81" "Al\x81" "F\x90\xAE"
    "\x90\x94\x81" "Ad\x81" "F\x95\x82\x93\xAE\x8F\xAC\x90\x94\x93_\r\n"
    "\x81@\x81@\x81@\x81@\x81@U\x81" "F\x8F\xB8\x8F\x87  \x81" "AD\x81" "F\x8D~\x8F\x87\r\n"
    "\r\n";

TEST(MessagesTest, EveryStatusHasItsMessageThenTheUsage) {
  // The head of each message up to its Japanese text, and what follows
  // that text ("[path]" for the messages that name one).
  struct Case {
    Status status;
    std::string head;
    bool namesPath;
  };
  const std::vector<Case> cases = {
      {ERR_ARGUMENTS, "-51:", false},      {ERR_INPUT_OPEN, "-11:", true},
      {ERR_TITLE_LINE, "-12:", false},     {ERR_KEY_FIELD, "-31:", false},
      {ERR_KEY_FORMAT, "-32:", false},     {ERR_KEY_COUNT, "-33:", false},
      {ERR_LOAD_MEMORY, "-13:", false},    {ERR_LOAD_READ, "-14:", false},
      {ERR_OUTPUT_EXISTS, "-16:", true},
      {ERR_OUTPUT_OPEN, "-21:", true},     {ERR_OUTPUT_WRITE, "-22:", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    std::string text = failure(c.status, "in.txt");
    ASSERT_GT(text.size(), kUsage.size());
    EXPECT_EQ(text.substr(0, c.head.size()), c.head);
    EXPECT_EQ(text.substr(text.size() - kUsage.size()), kUsage);
    std::string line = text.substr(0, text.size() - kUsage.size());
    EXPECT_EQ(line.find("\r\n"), line.size() - 2) << "one line";
    EXPECT_EQ(line.find("[in.txt]\r\n") != std::string::npos, c.namesPath);
  }
  // Each message's Japanese text, as the user reads it.
  EXPECT_EQ(failure(ERR_KEY_FORMAT, ""),
            "-32:\x83\x5C\x81[\x83g\x88\xF8\x90\x94\x83`\x83" "F\x83" "b\x83N\x83G\x83\x89\x81[\r\n" +
                kUsage);
}

TEST(MessagesTest, TheCodeAndThePathGoInWhole) {
  // A code that no step returns still prints in full.
  MemoryOutput out;
  reportFailure(static_cast<Status>(INT32_MIN), "", out, TextForm::SHIFT_JIS);
  EXPECT_EQ(out.bytes.substr(0, 12), "-2147483648:");
  // A path longer than the message buffer arrives whole.
  const std::string path(10000, 'p');
  std::string text = failure(ERR_OUTPUT_EXISTS, path);
  EXPECT_NE(text.find("[" + path + "]\r\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - kUsage.size()), kUsage);
}

TEST(MessagesTest, TheUtf8FormForATerminal) {
  MemoryOutput out;
  reportFailure(ERR_INPUT_OPEN, "in.txt", out, TextForm::UTF8);
  EXPECT_EQ(out.bytes,
            "-11:インプットファイルオープンエラー[in.txt]\r\n"
            "usage：>qarvel input_file output_file {s|l|d}{U|D]フィールド名・・\r\n"
            "　　　　　s：文字列、l：整数、d：浮動小数点\r\n"
            "　　　　　U：昇順  、D：降順\r\n"
            "\r\n");
}

TEST(MessagesTest, UTF8GoesOutInWholeCharacters) {
  // A console takes each write as text of its own: none may end inside a
  // character, however long the path.
  for (size_t pad = 0; pad < 4; ++pad) {
    MemoryOutput out;
    const std::string path = std::string(pad, 'p') + [] {
      std::string s;
      for (int i = 0; i < 3000; ++i) s += "\xE8\xA1\xA8";  // 表
      return s;
    }();
    reportFailure(ERR_OUTPUT_OPEN, path.c_str(), out, TextForm::UTF8);
    EXPECT_NE(out.bytes.find("[" + path + "]"), std::string::npos);
    ASSERT_GT(out.writes.size(), 1u);
    for (const std::string& chunk : out.writes) {
      ASSERT_FALSE(chunk.empty());
      EXPECT_NE(static_cast<unsigned char>(chunk.front()) & 0xC0, 0x80) << "starts inside";
    }
  }
}

}  // namespace
}  // namespace qarvel
