#include "records/keyed_lines.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "testing/quiet_progress.h"
#include "testing/reading_model.h"

namespace qarvel {
namespace {

using testing::quiet;

// A line as the sink saw it.
struct Seen {
  uint64_t offset;
  std::string text;
  std::string values;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  return out << seen.offset << ": " << seen.text.size() << " bytes";
}

// Keys on the fields "n" (integer) and "s" (text) of the title "n\ts".
KeyTable numberAndText() {
  KeyTable keys;
  EXPECT_EQ(parseSortKey("lUn", "n\ts", &keys), 0);
  EXPECT_EQ(parseSortKey("sDs", "n\ts", &keys), 0);
  return keys;
}

// The lines of `data` (after a title line) with their values, read one by
// one, as a plain loop does it.
std::vector<Seen> readOneByOne(const std::string& data, const KeyTable& keys) {
  testing::MemoryFile file("n\ts\n" + data);
  TextInput in(file);
  LineBuffer line;
  std::vector<Seen> lines;
  in.readLine(line);  // the title
  for (;;) {
    const uint64_t offset = static_cast<uint64_t>(in.tell());
    if (in.readLine(line) != LineRead::LINE) return lines;
    const size_t size = line.cutToText();
    if (size == 0) continue;
    unsigned char values[kMaxKeyValuesBytes];
    const size_t valueSize = takeKeyValues(keys, TextEncoding::SHIFT_JIS, line.data(), values);
    lines.push_back({offset, std::string(line.data(), size),
                     std::string(reinterpret_cast<char*>(values), valueSize)});
  }
}

// How the sink fails at the line failAt.
enum class Failing { WITH_STATUS, BY_THROWING };

// What readKeyedLines hands on from `data`, and the status it returns.
Status readKeyed(const std::string& data, const KeyTable& keys, std::vector<Seen>* lines,
                 size_t failAt = SIZE_MAX, Failing failing = Failing::WITH_STATUS) {
  testing::MemoryFile file("n\ts\n" + data);
  TextInput in(file);
  LineBuffer title;
  in.readLine(title);
  return readKeyedLines(in, keys, TextEncoding::SHIFT_JIS, quiet, [&](const KeyedLine& line) {
    if (lines->size() == failAt) {
      if (failing == Failing::BY_THROWING) throw std::bad_alloc();
      noteSystemFailure({SystemFailure::Kind::DISK_FULL, 28});  // on the sink's thread
      return ERR_OUTPUT_WRITE;
    }
    EXPECT_EQ(line.text.data()[line.text.size()], '\0');
    lines->push_back({line.offset, std::string(line.text),
                      std::string(reinterpret_cast<const char*>(line.values), line.valueSize)});
    return SUCCESS;
  });
}

std::string numbered(int from, int count, size_t textSize) {
  std::string lines;
  for (int i = from; i < from + count; ++i) {
    lines += std::to_string(i) + "\t" + std::string(textSize, static_cast<char>('a' + i % 26)) +
             "\r\n";
  }
  return lines;
}

TEST(ReadKeyedLinesTest, HandsOnEveryLineInOrderWithItsValues) {
  constexpr size_t kK = 1024;
  struct Case {
    const char* name;
    std::string data;
  };
  const std::vector<Case> cases = {
      {"no lines", ""},
      {"only empty lines", "\n\r\n\n"},
      {"many short lines, several batches", numbered(0, 9000, 5)},
      {"text filling batches before their line count", numbered(0, 3000, 100)},
      {"empty lines among them", numbered(0, 3000, 3) + "\n\n" + numbered(3000, 3000, 3)},
      {"lines about a batch's text long, adjacent",
       numbered(0, 1, 64 * kK - 8) + numbered(1, 1, 64 * kK - 7) + numbered(2, 1, 64 * kK - 6) +
           numbered(3, 1, 64 * kK)},
      {"long lines between short ones",
       numbered(0, 100, 9) + numbered(100, 1, 200 * kK) + numbered(101, 1, 300 * kK) +
           numbered(102, 5000, 9) + numbered(5102, 1, 100 * kK)},
      {"a long last line without a line end", numbered(0, 10, 9) + "11\t" + std::string(90 * kK, 'z')},
  };
  const KeyTable keys = numberAndText();
  for (bool oneThread : {false, true}) {
    holdToOneThread(oneThread);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (oneThread ? ", one thread" : ""));
      std::vector<Seen> lines;
      ASSERT_EQ(readKeyed(c.data, keys, &lines), 0);
      EXPECT_EQ(lines, readOneByOne(c.data, keys));
    }
  }
  holdToOneThread(false);
}

// A record's bytes, with each S made `separator` and each @ a NUL.
std::string recordOf(std::string bytes, char separator) {
  for (char& c : bytes) {
    if (c == 'S') c = separator;
    if (c == '@') c = '\0';
  }
  return bytes;
}

TEST(ReadKeyedLinesTest, ANulEndsTheTextAndTheFieldsAreThoseOfWhatIsLeft) {
  struct Case {
    const char* name;
    std::string record;  // S the separator, @ a NUL; a line end follows
    std::string text;    // the record's text
    int32_t field;       // the field looked at
    std::string value;   // its text: as a data record's key, and as a title's name
  };
  const std::vector<Case> cases = {
      {"nul after a closing quote", "\"a\"@", "\"a\"", 1, "a"},
      {"the same, a quoted field after the nul", "\"a\"@S\"b\"", "\"a\"", 1, "a"},
      {"the same, a plain field after the nul", "\"a\"@Sb", "\"a\"", 1, "a"},
      {"the same in a second field", "k0S\"k3\"@", "k0S\"k3\"", 2, "k3"},
      {"the same, an empty quoted field after it", "k0S\"k3\"@S\"\"", "k0S\"k3\"", 2, "k3"},
      {"nul inside the quotes", "\"a@b\"Sc", "\"a", 1, "\"a"},
      {"cell over lines closed just before the nul", "\"a\nb\"@", "\"a\nb\"", 1, "a\nb"},
      {"nul on a cell's later line: its line end kept", "\"a\n@\"", "\"a\n", 1, "\"a\n"},
  };
  for (const char separator : {'\t', ','}) {
    const Dialect dialect{separator, true};
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << ", separator " << int{separator});
      const std::string record = recordOf(c.record, separator) + "\r\n";
      const std::string text = recordOf(c.text, separator);
      // As a data record.
      testing::MemoryFile file(recordOf("kSm\n", separator) + record);
      TextInput in(file, dialect);
      LineBuffer title;
      ASSERT_EQ(readTitleLine(in, &title), 0);
      KeyTable keys;
      ASSERT_EQ(parseSortKey(c.field == 1 ? "sUk" : "sUm", "k\tm", &keys), 0);
      std::vector<Seen> lines;
      ASSERT_EQ(readKeyedLines(in, keys, TextEncoding::SHIFT_JIS, quiet,
                               [&](const KeyedLine& line) {
                                 lines.push_back(
                                     {line.offset, std::string(line.text),
                                      std::string(reinterpret_cast<const char*>(line.values),
                                                  line.valueSize)});
                                 return SUCCESS;
                               }),
                0);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].text, text);
      EXPECT_EQ(lines[0].values, c.value + '\0');
      // As the title.
      testing::MemoryFile titled(record + "z\n");
      TextInput titleIn(titled, dialect);
      ASSERT_EQ(readTitleLine(titleIn, &title), 0);
      EXPECT_EQ(std::string(title.data(), title.size()), text);
      TitleFields names;
      ASSERT_TRUE(names.read(title, dialect));
      ASSERT_GE(names.size(), static_cast<size_t>(c.field));
      EXPECT_EQ(names[c.field - 1], c.value);
    }
  }
}

TEST(ReadKeyedLinesTest, AJapaneseKeyHoldsTheSortKeyOfItsTextInTheInputsEncoding) {
  // The same UTF-8 bytes read in either encoding, each key the sort key of
  // the field's text as a text key takes it: unquoted, its first 999
  // bytes, whether the field operations take the record whole or not.
  const std::string name = "\xE6\xB0\x8F\xE5\x90\x8D";  // 氏名
  const std::string reading = "\xEF\xBD\xBC\xEF\xBE\x92\xEF\xBD\xB2";  // ｼﾒｲ
  struct Case {
    const char* name;
    Dialect dialect;
    std::string record;  // its fields "k" and "j"; S the separator
    std::string text;    // the text of field "j"
  };
  const std::string longText = std::string(997, 'a') + name;  // cut inside 氏
  const std::vector<Case> cases = {
      {"tab-separated", Dialect{'\t', true}, "1S" + reading, reading},
      {"quoted", Dialect{'\t', true}, "1S\"" + name + "\t\"\"x\"", name + "\t\"x"},
      {"comma-separated", Dialect{',', true}, "1S\"" + name + "\"", name},
      {"missing", Dialect{',', true}, "1", ""},
      {"long, tab-separated", Dialect{'\t', true}, "1S" + longText, longText.substr(0, 999)},
      {"long, quoted", Dialect{',', true}, "1S\"" + longText + "\"", longText.substr(0, 999)},
  };
  for (TextEncoding encoding : {TextEncoding::SHIFT_JIS, TextEncoding::UTF8}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message()
                   << c.name << (encoding == TextEncoding::UTF8 ? ", UTF-8" : ", Shift_JIS"));
      testing::MemoryFile file(recordOf("kSj\nxSy\n" + c.record + "\n", c.dialect.separator));
      TextInput in(file, c.dialect);
      LineBuffer title;
      ASSERT_EQ(readTitleLine(in, &title), 0);
      KeyTable keys;
      ASSERT_EQ(parseSortKey("jDj", "k\tj", &keys), 0);
      std::vector<std::string> values;
      ASSERT_EQ(readKeyedLines(in, keys, encoding, quiet,
                               [&](const KeyedLine& line) {
                                 values.emplace_back(reinterpret_cast<const char*>(line.values),
                                                     line.valueSize);
                                 return SUCCESS;
                               }),
                0);
      std::vector<unsigned char> key(japaneseSortKeyBound(c.text.size()));
      const size_t keySize = japaneseSortKey(c.text, encoding, key.data());
      ASSERT_EQ(values.size(), 2u);
      EXPECT_EQ(values[1], std::string(reinterpret_cast<const char*>(key.data()), keySize));
    }
  }
}

TEST(ReadKeyedLinesTest, ASinksFailureEndsTheReadingWithItsStatus) {
  const KeyTable keys = numberAndText();
  const std::string data = numbered(0, 20000, 5);
  // A shortage of memory in the sink, thrown, is a status too, on either
  // thread: never an exception out of a thread. The reason for a failure
  // on the reading thread is the caller's to report, in place of its own.
  for (bool oneThread : {false, true}) {
    holdToOneThread(oneThread);
    for (Failing failing : {Failing::WITH_STATUS, Failing::BY_THROWING}) {
      for (size_t failAt : {size_t{0}, size_t{2047}, size_t{2048}, size_t{15000}}) {
        SCOPED_TRACE(::testing::Message() << failAt << (oneThread ? ", one thread" : "")
                                        << (failing == Failing::BY_THROWING ? ", thrown" : ""));
        std::vector<Seen> lines;
        const Status expected =
            failing == Failing::BY_THROWING ? ERR_LOAD_MEMORY : ERR_OUTPUT_WRITE;
        if (oneThread && failing == Failing::BY_THROWING) {
          // On the run's own thread the throw reaches main, which makes
          // it the same status.
          EXPECT_THROW(readKeyed(data, keys, &lines, failAt, failing), std::bad_alloc);
        } else {
          noteSystemFailure({SystemFailure::Kind::NOT_FOUND, 2});
          EXPECT_EQ(readKeyed(data, keys, &lines, failAt, failing), expected);
          if (expected == ERR_OUTPUT_WRITE) {
            EXPECT_EQ(lastSystemFailure().kind, SystemFailure::Kind::DISK_FULL);
          }
        }
        EXPECT_EQ(lines.size(), failAt);  // nothing is handed on after it
      }
    }
  }
  holdToOneThread(false);
}

}  // namespace
}  // namespace qarvel

namespace qarvel {
namespace {

// What loading `body`, after the title "t,l,d,s" (its separator
// `separator`), by a key of each type on those fields, saw of them; the
// commas of `body` are that separator too.
KeyReadings readingsOf(std::string body, char separator) {
  for (char& c : body) {
    if (c == ',') c = separator;
  }
  std::string title = "t,l,d,s\n";
  for (char& c : title) {
    if (c == ',') c = separator;
  }
  testing::MemoryFile file(title + body);
  TextInput in(file, Dialect{separator, true});
  LineBuffer line;
  in.readRecord(line);
  KeyTable keys;
  for (const char* key : {"tUt", "lUl", "dDd", "sUs"}) {
    EXPECT_EQ(parseSortKey(key, "t\tl\td\ts", &keys), 0);
  }
  KeyReadings readings;
  EXPECT_EQ(readKeyedLines(
                in, keys, TextEncoding::SHIFT_JIS, quiet,
                [](const KeyedLine&) { return SUCCESS; }, &readings),
            0);
  return readings;
}

std::string repeated(const std::string& line, int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += line;
  return lines;
}

TEST(KeyReadingsTest, TellWhichKeysReadNothingAndTheFirstFieldThatGaveNothing) {
  const std::string longText(500, 'x');
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> unread;  // of t, l, d: "*" for a key that read a value
  };
  const std::vector<Case> cases = {
      {"every key reads", "2024/4/1,1,2.5,a\n", {"*", "*", "*"}},
      {"texts where numbers and dates belong", "next month,abc,x1,a\nsoon,def,y2,b\n",
       {"next month", "abc", "x1"}},
      {"empty and blank fields before the first with text",
       ",,,a\n  , , ,b\nlater,one,two,c\n", {"later", "one", "two"}},
      {"every field empty, blank or missing", ",,,a\n\n,,\n \n", {"", "", ""}},
      {"a value after thousands of fields that gave none",
       repeated("no,no,no,a\n", 5000) + "2024/4/1,7,0.5,b\n", {"*", "*", "*"}},
      {"a value in the first record, then none", "2024/4/1,7,0.5,a\n" + repeated("no,no,no,b\n", 3),
       {"*", "*", "*"}},
      {"a long field, kept cut short", longText + "," + longText + ",1,a\n",
       {longText.substr(0, KeyReadings::kFieldKept), longText.substr(0, KeyReadings::kFieldKept),
        "*"}},
  };
  for (const Case& c : cases) {
    for (char separator : {'\t', ','}) {
      SCOPED_TRACE(std::string(c.name) + (separator == ',' ? ", comma-separated" : ""));
      const KeyReadings readings = readingsOf(c.body, separator);
      EXPECT_TRUE(readings.sawRecords());
      for (int32_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(readings.readAny(k), c.unread[k] == "*");
        if (c.unread[k] != "*") {
          EXPECT_EQ(readings.unreadField(k), c.unread[k]);
        }
      }
      EXPECT_TRUE(readings.readAny(3));  // a text key always reads
    }
  }
  EXPECT_FALSE(readingsOf("", '\t').sawRecords());
  EXPECT_FALSE(readingsOf("\n\n", ',').sawRecords());
}

TEST(KeyReadingsTest, MergeKeepsTheEarlierFieldAndAnyValueRead) {
  KeyReadings earlier;
  earlier.noteRecord(0b001);
  earlier.noteUnread(1, "first");
  KeyReadings later;
  later.noteRecord(0b100);
  later.noteUnread(1, "second");
  later.noteUnread(2, "late");
  earlier.merge(later);
  EXPECT_TRUE(earlier.readAny(0));
  EXPECT_FALSE(earlier.readAny(1));
  EXPECT_EQ(earlier.unreadField(1), "first");
  EXPECT_TRUE(earlier.readAny(2));
  KeyReadings none;
  none.merge(earlier);
  EXPECT_TRUE(none.sawRecords());
  EXPECT_EQ(none.unreadField(1), "first");
}

}  // namespace
}  // namespace qarvel
