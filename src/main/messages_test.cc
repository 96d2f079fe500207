#include "main/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testing/memory_output.h"
#include "testing/shift_jis.h"
#include "testing/reading_model.h"

namespace qarvel {
namespace {

using testing::MemoryOutput;

std::string printed(const Failure& failure, TextForm form = TextForm::SHIFT_JIS,
                    Language language = Language::JAPANESE) {
  MemoryOutput out;
  reportFailure(failure, out, form, language);
  return out.bytes;
}

// The lines of `text`, each without its CR LF; a text that does not end
// in CR LF gives a last line "<cut>".
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back("<cut>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The usage text in Shift_JIS, each line ending CR LF.
const std::string kUsage = testing::toShiftJis(
    "usage：qarvel input_file output_file {s|l|d|t|j}{U|D}フィールド名・・\r\n"
    "\u3000\u3000\u3000\u3000\u3000s：文字列、l：整数、d：浮動小数点、t：日付、j：日本語順\r\n"
    "\u3000\u3000\u3000\u3000\u3000U：昇順  、D：降順\r\n"
    "\r\n");

TEST(MessagesTest, StatusLineThenOneLineWhyThenUsageWhereTheArgumentsAreAtFault) {
  // The head of each status line up to its Japanese text, and whether it
  // names the path.
  struct Case {
    Status status;
    std::string head;
    bool namesPath;
    bool usage;
  };
  const std::vector<Case> cases = {
      {ERR_ARGUMENTS, "-51:", false, true},       {ERR_MEMORY_SETTING, "-52:", true, false},
      {ERR_QUOTING_SETTING, "-53:", true, false}, {ERR_INPUT_OPEN, "-11:", true, false},
      {ERR_TITLE_LINE, "-12:", false, false},     {ERR_INPUT_ENCODING, "-17:", true, false},
      {ERR_KEY_FIELD, "-31:", false, true},       {ERR_KEY_FORMAT, "-32:", false, true},
      {ERR_KEY_COUNT, "-33:", false, true},       {ERR_LOAD_MEMORY, "-13:", false, false},
      {ERR_READ, "-14:", false, false},      {ERR_OUTPUT_EXISTS, "-16:", true, false},
      {ERR_OUTPUT_OPEN, "-21:", true, false},     {ERR_OUTPUT_WRITE, "-22:", true, false},
      {ERR_THREADS_SETTING, "-54:", true, false}, {ERR_INPUT_NOT_TEXT, "-18:", true, false},
      {ERR_RUNS_OPEN, "-23:", true, false},       {ERR_INTERNAL, "-90:", false, false},
  };
  for (Language language : {Language::JAPANESE, Language::ENGLISH}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.head);
      Failure failure(c.status, "in.txt");
      failure.argument = "sUname";
      const std::string text = printed(failure, TextForm::SHIFT_JIS, language);
      const std::vector<std::string> lines = linesOf(text);
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines[0].substr(0, c.head.size()), c.head);
      EXPECT_EQ(lines[0].ends_with("[in.txt]"), c.namesPath);
      EXPECT_FALSE(lines[1].empty());
      EXPECT_EQ(lines.size(), c.usage ? 6u : 2u);
      if (c.usage) {
        EXPECT_EQ(text.substr(text.size() - kUsage.size()), kUsage);
      }
    }
  }
  // The status line as it has always read, to the byte.
  EXPECT_EQ(linesOf(printed(Failure(ERR_KEY_FORMAT)))[0],
            testing::toShiftJis("-32:ソート引数チェックエラー"));
}

// Every message the tool can print: for every status (and codes that no
// step returns) with each variant of its second line, the Shift_JIS form
// read as Shift_JIS is the UTF-8 form, and the English second line is
// English. A text that lacks a form, or whose forms differ, fails here.
TEST(MessagesTest, EveryMessageSaysTheSameInShiftJisAndUtf8) {
  std::vector<Failure> failures;
  for (int32_t code = -128; code <= 0; ++code) {
    Failure failure(static_cast<Status>(code), "in.txt");
    failure.count = 2;
    failure.machineMemory = uint64_t{8} << 30;
    failure.inputSize = 1001;
    failures.push_back(failure);
    for (int kind = 0; kind <= static_cast<int>(SystemFailure::Kind::OTHER); ++kind) {
      failure.system = {static_cast<SystemFailure::Kind>(kind), 1117};
      failures.push_back(failure);
    }
    for (int fault = 0; fault <= static_cast<int>(TitleFault::READ_FAILED); ++fault) {
      failure.titleFault = static_cast<TitleFault>(fault);
      failures.push_back(failure);
    }
    for (int setting = 0; setting <= static_cast<int>(BudgetSetting::ABOVE_MEMORY); ++setting) {
      failure.budget = static_cast<BudgetSetting>(setting);
      failures.push_back(failure);
    }
  }
  // Each way a key is at fault: no such field, one named alike, too short,
  // a bad type or order letter, too many keys.
  const TitleFields title("id\tname\tcity\tage");
  const std::vector<Argument> arguments = {
      {"in.txt", "in.txt", {}}, {"out.txt", "out.txt", {}}, {"sUtown", "sUtown", {}},
      {"sUCity", "sUCity", {}}, {"s", "s", {}},             {"xUname", "xUname", {}},
      {"sXname", "sXname", {}}};
  const std::vector<std::pair<size_t, size_t>> keys = {{2, 0}, {3, 0}, {4, 1}, {5, 0}, {6, 1}};
  for (const auto& [index, badLetter] : keys) {
    failures.push_back(keyFailure(ERR_KEY_FIELD, arguments, index, title, badLetter));
    failures.push_back(keyFailure(ERR_KEY_FORMAT, arguments, index, title, badLetter));
  }
  failures.push_back(keyFailure(ERR_KEY_COUNT, arguments, 2, title, 0));

  for (const Failure& failure : failures) {
    for (Language language : {Language::JAPANESE, Language::ENGLISH}) {
      SCOPED_TRACE(std::to_string(failure.status) + " " +
                   std::to_string(static_cast<int>(failure.system.kind)) + " " +
                   std::to_string(static_cast<int>(failure.titleFault)) + " " +
                   std::to_string(static_cast<int>(failure.budget)) + " " + failure.argument +
                   (language == Language::ENGLISH ? " en" : " ja"));
      const std::string utf8 = printed(failure, TextForm::UTF8, language);
      EXPECT_EQ(testing::fromShiftJis(printed(failure, TextForm::SHIFT_JIS, language)), utf8);
      if (failure.status == SUCCESS) {
        EXPECT_EQ(utf8, "");
        continue;
      }
      const std::vector<std::string> lines = linesOf(utf8);
      ASSERT_GE(lines.size(), 2u);
      EXPECT_FALSE(lines[1].empty());
      if (language == Language::ENGLISH) {
        EXPECT_TRUE(std::all_of(lines[1].begin(), lines[1].end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            << lines[1];
      }
    }
  }
}

TEST(MessagesTest, TheSecondLineInEachFormAndLanguage) {
  Failure failure(ERR_INPUT_OPEN, "in.txt");
  failure.system = {SystemFailure::Kind::NOT_FOUND, 2};
  EXPECT_EQ(printed(failure, TextForm::UTF8),
            "-11:インプットファイルオープンエラー[in.txt]\r\n"
            "入力ファイルを開けません：ファイルかフォルダがありません\r\n");
  EXPECT_EQ(linesOf(printed(failure))[1],
            testing::toShiftJis("入力ファイルを開けません：ファイルかフォルダがありません"));
  EXPECT_EQ(linesOf(printed(failure, TextForm::UTF8, Language::ENGLISH))[1],
            "cannot open the input file: no such file or folder");
  // A reason the tool has no words for gives the system's code.
  failure.system = {SystemFailure::Kind::OTHER, 1117};
  EXPECT_EQ(linesOf(printed(failure, TextForm::UTF8, Language::ENGLISH))[1],
            "cannot open the input file: system error 1117");
}

TEST(MessagesTest, TheRunsFolderAndAnUnexpectedErrorInEachFormAndLanguage) {
  Failure runs(ERR_RUNS_OPEN, "runs");
  runs.system = {SystemFailure::Kind::ACCESS_DENIED, 13};
  EXPECT_EQ(printed(runs, TextForm::UTF8),
            "-23:作業ファイル作成エラー[runs]\r\n"
            "並べ替えの作業ファイルをこのフォルダに作れません：アクセスが拒否されました（権限が"
            "ありません）。環境変数 QARVEL_TEMP で別のフォルダを指定できます\r\n");
  EXPECT_EQ(printed(runs),
            testing::toShiftJis(
                "-23:作業ファイル作成エラー[runs]\r\n"
                "並べ替えの作業ファイルをこのフォルダに作れません：アクセスが拒否されました（権限が"
                "ありません）。環境変数 QARVEL_TEMP で別のフォルダを指定できます\r\n"));
  EXPECT_EQ(linesOf(printed(runs, TextForm::UTF8, Language::ENGLISH))[1],
            "cannot make the sort's work files in this folder: access denied; set "
            "QARVEL_TEMP to another folder");

  Failure internal(ERR_INTERNAL);
  internal.system = {SystemFailure::Kind::NOT_FOUND, 2};  // another call's, not told
  EXPECT_EQ(printed(internal, TextForm::UTF8),
            "-90:内部エラー\r\n"
            "qarvel の予期しないエラーです（原因は不明です）。実行したコマンドを添えて知らせて"
            "ください\r\n");
  EXPECT_EQ(linesOf(printed(internal))[1],
            testing::toShiftJis("qarvel の予期しないエラーです（原因は不明です）。実行したコマンドを添えて"
                                "知らせてください"));
  // The exception's own text, where it has one, in place of the reason:
  // cut short, as the tool's other texts are.
  internal.detail = "vector::_M_range_check";
  EXPECT_EQ(linesOf(printed(internal, TextForm::UTF8, Language::ENGLISH))[1],
            "an unexpected error in qarvel (vector::_M_range_check): please report it "
            "with the command you ran");
  internal.detail = std::string(200, 'x');
  EXPECT_EQ(linesOf(printed(internal, TextForm::UTF8, Language::ENGLISH))[1],
            "an unexpected error in qarvel (" + std::string(60, 'x') +
                "…): please report it with the command you ran");
}

TEST(MessagesTest, AWorkbookOrAPdfIsRefusedWithWhatToDoInstead) {
  Failure failure(ERR_INPUT_NOT_TEXT, "in.xlsx");
  EXPECT_EQ(linesOf(printed(failure))[0], 
            testing::toShiftJis("-18:インプットファイル形式エラー[in.xlsx]"));
  EXPECT_EQ(printed(failure, TextForm::UTF8),
            "-18:インプットファイル形式エラー[in.xlsx]\r\n"
            "Excelのブック（.xlsx、.xls）は読めません。Excelで「名前を付けて保存」から"
            "「CSV（コンマ区切り）」か「テキスト（タブ区切り）」で保存してから指定してください\r\n");
  EXPECT_EQ(linesOf(printed(failure, TextForm::UTF8, Language::ENGLISH))[1],
            "an Excel workbook (.xlsx, .xls) cannot be read: save the sheet from Excel as "
            "\"CSV (Comma delimited)\" or \"Text (Tab delimited)\" and give that file");
  failure.inputKind = InputKind::PDF;
  EXPECT_EQ(linesOf(printed(failure, TextForm::UTF8))[1],
            "PDFのファイルは読めません。表を作ったアプリから、CSVかタブ区切りのテキストで保存"
            "してから指定してください");
  EXPECT_EQ(linesOf(printed(failure, TextForm::UTF8, Language::ENGLISH))[1],
            "a PDF file cannot be read: save the table from the program that made it as CSV or "
            "as tab-delimited text, and give that file");
}

// The notes of the keys that read nothing in `readings`, for the keys
// `keyArguments` on the title "day\tcount\tprice\tname".
std::string notes(const std::vector<std::string>& keyArguments, const KeyReadings& readings,
                  TextForm form, Language language) {
  std::vector<Argument> arguments = {{"in.txt", "in.txt", {}}, {"out.txt", "out.txt", {}}};
  KeyTable keys;
  for (const std::string& key : keyArguments) {
    arguments.push_back({key, key, {}});
    EXPECT_EQ(parseSortKey(key.c_str(), "day\tcount\tprice\tname", &keys), 0);
  }
  MemoryOutput out;
  noteKeysThatReadNothing(arguments, keys, readings, out, form, language);
  return out.bytes;
}

TEST(MessagesTest, AKeyThatReadNothingIsNamedWithAFieldItCouldNotRead) {
  const std::vector<std::string> keys = {"sUname", "tUday", "lDcount", "dUprice"};
  KeyReadings readings;
  readings.noteRecord(0b0001);
  readings.noteUnread(1, "2024年末");
  readings.noteUnread(2, std::string(100, 'n') + "\tx");  // cut short, no TAB shown
  readings.noteRecord(0b1001);  // price read a value at last
  EXPECT_EQ(notes(keys, readings, TextForm::UTF8, Language::ENGLISH),
            "note: key \"tUday\" read no date in any record (one it could not read: "
            "\"2024年末\"); the sort took no order from it\r\n"
            "note: key \"lDcount\" read no number in any record (one it could not read: \"" +
                std::string(60, 'n') + "…\"); the sort took no order from it\r\n");
  KeyReadings day;
  day.noteRecord(0);
  day.noteUnread(0, "2024年末");
  EXPECT_EQ(notes({"tUday"}, day, TextForm::UTF8, Language::JAPANESE),
            "注意：キー「tUday」はどのレコードからも日付を読めませんでした（読めなかった例：「"
            "2024年末」）。このキーでは並べ替えていません\r\n");
  // Every field empty.
  KeyReadings empty;
  empty.noteRecord(0);
  EXPECT_EQ(notes({"dUprice"}, empty, TextForm::UTF8, Language::JAPANESE),
            "注意：キー「dUprice」のフィールドはすべて空でした。このキーでは並べ替えていません\r\n");
  EXPECT_EQ(notes({"dUprice"}, empty, TextForm::UTF8, Language::ENGLISH),
            "note: the fields of key \"dUprice\" are all empty; the sort took no order from it\r\n");
  // No record, no note; a key that read, none either.
  EXPECT_EQ(notes({"tUday"}, KeyReadings(), TextForm::UTF8, Language::ENGLISH), "");
  KeyReadings read;
  read.noteRecord(0b1);
  EXPECT_EQ(notes({"tUday"}, read, TextForm::UTF8, Language::ENGLISH), "");
}

TEST(MessagesTest, AKeyAtFaultIsNamedWithWhatWasWrong) {
  const TitleFields title("id\tname\tcity\tage");
  const std::vector<Argument> arguments = {
      {"in.txt", "in.txt", {}},    {"out.txt", "out.txt", {}}, {"sUname", "sUname", {}},
      {"sUCity", "sUCity", {}},    {"sUtown", "sUtown", {}},   {"xUname", "xUname", {}},
      {"sXname", "sXname", {}},    {"s", "s", {}},
      {"あUname", "あUname", {}},
  };
  struct Case {
    Status status;
    size_t index;
    size_t badLetter;
    std::string line;
  };
  const std::vector<Case> cases = {
      {ERR_KEY_FIELD, 3, 0,
       "argument 4, \"sUCity\": the title line has no field \"City\"; did you mean \"city\" "
       "(it differs in case or width)? its fields: id, name, city, age"},
      {ERR_KEY_FIELD, 4, 0,
       "argument 5, \"sUtown\": the title line has no field \"town\"; its fields: id, name, "
       "city, age"},
      {ERR_KEY_FORMAT, 5, 0,
       "argument 6, \"xUname\": its first letter, \"x\", is no type letter; a type is s "
       "(text), l (integer), d (real) or t (date), in either case"},
      {ERR_KEY_FORMAT, 6, 1,
       "argument 7, \"sXname\": its second letter, \"X\", is no order letter; an order is U "
       "(ascending) or D (descending), in either case"},
      {ERR_KEY_FORMAT, 7, 1,
       "argument 8, \"s\", is too short: a key is a type letter, an order letter and a field "
       "name, written together (sUname)"},
      {ERR_KEY_FORMAT, 8, 0,
       "argument 9, \"あUname\": its first letter, \"あ\", is no type "
       "letter; a type is s (text), l (integer), d (real) or t (date), in either case"},
      {ERR_KEY_COUNT, 2, 0, "7 keys given; there can be at most 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Failure failure = keyFailure(c.status, arguments, c.index, title, c.badLetter);
    EXPECT_EQ(linesOf(printed(failure, TextForm::UTF8, Language::ENGLISH))[1], c.line);
  }
  // The same in Japanese.
  EXPECT_EQ(linesOf(printed(keyFailure(ERR_KEY_FIELD, arguments, 3, title, 0), TextForm::UTF8))[1],
            "4番目の引数「sUCity」：タイトル行にフィールド「City」がありません。「city」のこと"
            "ですか（大文字・小文字か全角・半角が違います）。タイトル行のフィールド：id、name、"
            "city、age");
}

// The fields of a CSV title line `title`, read as a run reads them.
TitleFields csvTitle(const std::string& title) {
  testing::MemoryFile file(title + "\r\n");
  const Dialect csv{',', true};
  TextInput in(file, csv);
  LineBuffer line;
  TitleFields fields;
  EXPECT_EQ(readTitleLine(in, &line), SUCCESS);
  EXPECT_TRUE(fields.read(line, csv));
  return fields;
}

TEST(MessagesTest, AKeyNearAFieldIsToldWhatDiffers) {
  const TitleFields title = csvTitle("id,first name,\"入社\n日\","
                                     "city");  // 入社<LF>日
  // Each key argument is given with the argument after it.
  struct Case {
    Status status;
    std::string key, next;
    const char* english;
    const char* japanese;
  };
  const std::vector<Case> cases = {
      {ERR_KEY_FIELD, "sUfirstname", "",
       "argument 3, \"sUfirstname\": the title line has no field \"firstname\"; did you mean "
       "\"first name\" (it differs in blanks)? type the heading's blanks, the whole key in "
       "double quotes, or change the heading in the sheet",
       "3番目の引数「sUfirstname」：タイトル行にフィールド「firstname」がありません。「first "
       "name」のことですか（空白が違います）。見出しと同じ空白を入れてキー全体を\"\"で囲むか、"
       "シートの見出しを直してください"},
      {ERR_KEY_FIELD, "sU", "city",
       "argument 3, \"sU\", has no field name, and the next argument is \"city\": write the "
       "key with no blank after its letters (sUcity), or the whole key in double quotes",
       "3番目の引数「sU」にフィールド名がなく、次の引数が「city」です。型と順序の文字のあとに"
       "空白を入れず「sUcity」と書くか、キー全体を\"\"で囲んでください"},
      {ERR_KEY_FIELD, "sU#9", "",
       "argument 3, \"sU#9\": there is no column #9; the title line has 4 fields (#1 to #4)",
       "3番目の引数「sU#9」：「#9」の列はありません。タイトル行のフィールドは4個です（#1から#4"
       "まで）"},
      {ERR_KEY_FIELD, "sU#0", "",
       "argument 3, \"sU#0\": there is no column #0; the title line has 4 fields (#1 to #4)",
       nullptr},
      // A line break in a heading shows as a mark.
      {ERR_KEY_FIELD, "sUtown", "",
       "argument 3, \"sUtown\": the title line has no field \"town\"; its fields: id, first "
       "name, 入社↓日, city",
       nullptr},
      // Letters alone before an argument that names nothing: no field "".
      {ERR_KEY_FIELD, "sU", "town",
       "argument 3, \"sU\": the title line has no field \"\"; its fields: id, first name, "
       "入社↓日, city",
       nullptr},
      // Full-width letters: the name after them, and the letter at fault whole.
      {ERR_KEY_FIELD, "ｔＵtown", "",
       "argument 3, \"ｔＵtown\": the title line has no field \"town\"; "
       "its fields: id, first name, 入社↓日, city",
       nullptr},
      {ERR_KEY_FORMAT, "ｔｘtown", "",
       "argument 3, \"ｔｘtown\": its second letter, \"ｘ\", is "
       "no order letter; an order is U (ascending) or D (descending), in either case",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english);
    std::vector<Argument> arguments = {{"in.txt", "in.txt", {}}, {"out.txt", "out.txt", {}},
                                       {c.key, c.key, {}}};
    if (!c.next.empty()) arguments.push_back({c.next, c.next, {}});
    // parseSortKey's index of a bad letter is that of the argument's text.
    const Failure failure = keyFailure(c.status, arguments, 2, title, 1);
    EXPECT_EQ(linesOf(printed(failure, TextForm::UTF8, Language::ENGLISH))[1], c.english);
    if (c.japanese != nullptr) {
      EXPECT_EQ(linesOf(printed(failure, TextForm::UTF8))[1], c.japanese);
    }
  }
  // The mark in Shift_JIS, and a key whose text is Shift_JIS and its path
  // UTF-8, its full-width letter at fault at another index in each.
  EXPECT_NE(printed(keyFailure(ERR_KEY_FIELD,
                               {{"in", "in", {}}, {"out", "out", {}}, {"sUx", "sUx", {}}}, 2,
                               title, 0))
                .find(testing::toShiftJis("↓")),
            std::string::npos);
  const std::vector<Argument> typed = {
      {"in", "in", {}},
      {"out", "out", {}},
      {"ｔｘx", testing::toShiftJis("ｔｘx"), "ｔｘx"}};
  EXPECT_NE(linesOf(printed(keyFailure(ERR_KEY_FORMAT, typed, 2, title, 2), TextForm::UTF8,
                            Language::ENGLISH))[1]
                .find("its second letter, \"ｘ\","),
            std::string::npos);
}

TEST(MessagesTest, LongNamesAndTitlesAreCutToOneLineInWholeCharacters) {
  // 表 is 0x95 0x5C in Shift_JIS: its second byte must not be cut off.
  std::string title;
  for (int f = 0; f < 30; ++f) {
    if (f > 0) title += '\t';
    title += testing::toShiftJis("表") + std::to_string(f) + std::string(25, 'x');
  }
  const TitleFields fields(title.c_str());
  const std::string longKey = "sU" + std::string(1000, 'k');
  const std::vector<Argument> arguments = {
      {"in.txt", "in.txt", {}}, {"out.txt", "out.txt", {}}, {longKey, longKey, {}}};
  const Failure failure = keyFailure(ERR_KEY_FIELD, arguments, 2, fields, 0);
  const std::string line = linesOf(printed(failure, TextForm::SHIFT_JIS, Language::ENGLISH))[1];
  EXPECT_LT(line.size(), 400u);
  EXPECT_NE(line.find(std::string(10, 'k') + testing::toShiftJis("…")), std::string::npos)
      << "the key cut";
  EXPECT_NE(line.find("its fields: " + testing::toShiftJis("表") + "0xxx"), std::string::npos);
  EXPECT_TRUE(line.ends_with(testing::toShiftJis("…"))) << "the names cut";
  EXPECT_EQ(line.find(testing::toShiftJis("表") + "29"), std::string::npos);
  // A title line's field may hold a line end (in quotes): the line stays one.
  const TitleFields quoted("a\nb");
  const Failure inQuotes = keyFailure(ERR_KEY_FIELD, arguments, 2, quoted, 0);
  EXPECT_EQ(linesOf(printed(inQuotes)).size(), 6u);
}

TEST(MessagesTest, TheCodeAndThePathGoInWhole) {
  // A code that no step returns still prints in full.
  EXPECT_EQ(printed(Failure(static_cast<Status>(INT32_MIN))).substr(0, 12), "-2147483648:");
  // A path longer than the message buffer arrives whole.
  const std::string path(10000, 'p');
  EXPECT_EQ(linesOf(printed(Failure(ERR_OUTPUT_EXISTS, path)))[0].substr(4 + 34),
            "[" + path + "]");
}

TEST(MessagesTest, UTF8GoesOutInWholeCharacters) {
  // A console takes each write as text of its own: none may end inside a
  // character, however long the path.
  for (size_t pad = 0; pad < 4; ++pad) {
    MemoryOutput out;
    const std::string path = std::string(pad, 'p') + [] {
      std::string s;
      for (int i = 0; i < 3000; ++i) s += "表";
      return s;
    }();
    reportFailure(Failure(ERR_OUTPUT_OPEN, path), out, TextForm::UTF8, Language::JAPANESE);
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
