/*
 * Checks quoted fields along two paths: TextInput::readRecord, which finds where a record and its
 * fields end, and splitFields with unquote, which take a record's text apart. The tables write the
 * separator as S, and withSeparator turns it into a TAB or a comma, so one row tests both
 * dialects. Whole records are read twice, through a buffer and in place, and the two readings must
 * agree. Further tests turn quoting off, use the other separator, and place quotes and separators
 * around the ends of 16-byte blocks.
 */
#include "reading/quoting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reading/text_input.h"
#include "testing/reading_model.h"

namespace qarvel {
namespace {

using testing::MemoryFile;

// Writes `text` with every `S` made the separator of `dialect`.
std::string withSeparator(std::string text, const Dialect& dialect) {
  // Any capital S is replaced, so case text must not use one as a letter.
  for (char& c : text) {
    if (c == 'S') c = dialect.separator;
  }
  return text;
}

// One record as the reader gave it. `offset` counts the input's bytes, while `text` may have lost
// some: `"x\r\ny"\r\n` takes 8 bytes but gives 6, and the next record starts at 8. The two flags
// are separate: a record with a NUL in a cell can span lines and still not be quoted.
struct ReadRecord {
  int64_t offset;
  std::string text;  // its LF included, where it has one
  bool quoted;
  bool spansLines;
  bool operator==(const ReadRecord&) const = default;
};

// GoogleTest prints a failed comparison with this, instead of the object's raw bytes.
std::ostream& operator<<(std::ostream& out, const ReadRecord& r) {
  return out << r.offset << " [" << r.text << "] quoted " << r.quoted << " spans "
             << r.spansLines;
}

std::vector<ReadRecord> readEveryRecord(TextInput& in) {
  std::vector<ReadRecord> records;
  LineBuffer record;
  for (;;) {
    // Taken before the read, which moves the position on to the next record.
    const int64_t offset = in.tell();
    const LineRead read = in.readRecord(record);
    if (read != LineRead::LINE) {
      EXPECT_EQ(read, LineRead::END_OF_DATA);
      return records;
    }
    records.push_back({offset, std::string(record.data(), record.size()), record.quoted(),
                       record.spansLines()});
  }
}

// Reads `bytes` through a buffer of the reader's own and in place from a
// copy in memory; both must give the same records.
std::vector<ReadRecord> readRecords(const std::string& bytes, const Dialect& dialect) {
  MemoryFile buffered(bytes);
  TextInput fromFile(buffered, dialect);
  std::vector<ReadRecord> records = readEveryRecord(fromFile);
  MemoryFile copied(bytes);
  HeldInput copy(copied);
  EXPECT_TRUE(copy.take());
  TextInput fromCopy(copy, dialect);
  EXPECT_EQ(readEveryRecord(fromCopy), records) << "read in place";
  return records;
}

struct RecordCase {
  const char* name;
  std::string bytes;  // S is the separator
  std::vector<ReadRecord> records;
};

TEST(QuotingTest, RecordsAsSpreadsheetsWriteThem) {
  // Traced: in `"ab\ncd"e` the second quote is followed by e, so it is lone, the field is plain,
  // and the record ends at the first LF; the next starts at 4 with `cd"e`. In `"ab"cS"d\ne"` only
  // the first field is plain, and the second still carries the record over the line end. Rows with
  // a NUL give their length, since a bare literal would stop there, and the literal after \x1a is
  // split because b would be read as a hex digit.
  const std::vector<RecordCase> cases = {
      {"no quotes", "aSb\nc\n", {{0, "aSb\n", false, false}, {4, "c\n", false, false}}},
      {"line end in a cell", "aS\"x\ny\"Sb\nnext\n",
       {{0, "aS\"x\ny\"Sb\n", true, true}, {10, "next\n", false, false}}},
      {"cr lf in a cell, cr dropped", "\"x\r\ny\"\r\nz\n",
       {{0, "\"x\ny\"\n", true, true}, {8, "z\n", false, false}}},
      {"several line ends", "\"1\n2\n\n3\"Sx\n", {{0, "\"1\n2\n\n3\"Sx\n", true, true}}},
      {"doubled quotes", "\"say \"\"hi\"\"\"Sx\n", {{0, "\"say \"\"hi\"\"\"Sx\n", true, false}}},
      {"doubled quote before a line end", "\"a\"\"\nb\"\n", {{0, "\"a\"\"\nb\"\n", true, true}}},
      {"quoted empty cell", "\"\"Sx\n", {{0, "\"\"Sx\n", true, false}}},
      {"quote inside a plain field", "a\"bSc\"\nd\n",
       {{0, "a\"bSc\"\n", false, false}, {7, "d\n", false, false}}},
      {"quote never closed, end of line", "\"abcSd\nnext\n",
       {{0, "\"abcSd\n", false, false}, {7, "next\n", false, false}}},
      {"quote never closed, end of data", "x\n\"ab\ncd",
       {{0, "x\n", false, false}, {2, "\"ab\n", false, false}, {6, "cd", false, false}}},
      {"closed quote followed by text", "\"ab\"cSd\ne\n",
       {{0, "\"ab\"cSd\n", false, false}, {8, "e\n", false, false}}},
      {"lone quote on a later line", "\"ab\ncd\"e\n",
       {{0, "\"ab\n", false, false}, {4, "cd\"e\n", false, false}}},
      {"a plain field, then a quoted one", "\"ab\"cS\"d\ne\"\n",
       {{0, "\"ab\"cS\"d\ne\"\n", true, true}}},
      {"last field spans lines", "aS\"x\ny\"\nb\n",
       {{0, "aS\"x\ny\"\n", true, true}, {8, "b\n", false, false}}},
      {"last record without a line end", "aS\"x\ny\"", {{0, "aS\"x\ny\"", true, true}}},
      {"0x1a in a cell ends the data", "\"a\x1a" "b\"\n", {{0, "\"a", false, false}}},
      {"nul in a cell", std::string("\"a\0\nb\"Sc\nd\n", 11),
       {{0, std::string("\"a\0\nb\"Sc\n", 9), false, true}, {9, "d\n", false, false}}},
      {"nul just after a cell's closing quote", std::string("\"a\nb\"\0Sc\nd\n", 11),
       {{0, std::string("\"a\nb\"\0Sc\n", 9), true, true}, {9, "d\n", false, false}}},
      {"byte-order mark before a quote", "\xEF\xBB\xBF\"i\nd\"Sx\n",
       {{0, "\xEF\xBB\xBF\"i\nd\"Sx\n", true, true}}},
      {"quote open at the end of data", "\"", {{0, "\"", false, false}}},
      {"a lone quote alone", "\"\n\"\n", {{0, "\"\n\"\n", true, true}}},
  };
  for (const Dialect dialect : {Dialect{'\t', true}, Dialect{',', true}}) {
    for (const RecordCase& c : cases) {
      std::vector<ReadRecord> expected = c.records;
      for (ReadRecord& r : expected) r.text = withSeparator(r.text, dialect);
      EXPECT_EQ(readRecords(withSeparator(c.bytes, dialect), dialect), expected)
          << c.name << ", separator " << int{dialect.separator};
    }
  }
}

TEST(QuotingTest, QuotingOffReadsLines) {
  // Without quoting the first LF ends the record: `"a` and its LF are 3 bytes, so the next starts
  // at 3.
  EXPECT_EQ(readRecords("\"a\nb\"\tc\n", Dialect{'\t', false}),
            (std::vector<ReadRecord>{{0, "\"a\n", false, false}, {3, "b\"\tc\n", false, false}}));
}

TEST(QuotingTest, TheOtherSeparatorIsText) {
  // The second quote is followed by a TAB, which is no separator here, so it is lone and the field
  // does not go past the first line.
  EXPECT_EQ(readRecords("\"a\n\"\tb\n", Dialect{',', true}),
            (std::vector<ReadRecord>{{0, "\"a\n", false, false}, {3, "\"\tb\n", false, false}}));
  EXPECT_EQ(readRecords("\"a\n\",b\n", Dialect{'\t', true}),
            (std::vector<ReadRecord>{{0, "\"a\n", false, false}, {3, "\",b\n", false, false}}));
}

// Looking ahead past the reader's window, and coming back to it.
TEST(QuotingTest, CellsLongerThanTheWindow) {
  const std::string big(100000, 'a');
  // Two halves of 100000 bytes and six bytes more: the next record must start at 200006.
  const std::string spanning = "\"" + big + "\n" + big + "\"\tx\n";
  EXPECT_EQ(readRecords(spanning + "next\n", Dialect{}),
            (std::vector<ReadRecord>{{0, spanning, true, true},
                                     {static_cast<int64_t>(spanning.size()), "next\n", false,
                                      false}}));
  // Never closed: each line is a record of its own.
  std::string lines = "\"open\n";
  std::vector<ReadRecord> expected = {{0, "\"open\n", false, false}};
  // About 194,000 bytes without another quote: the search for a closing quote fails, and reading
  // must come back to offset 6, just after the first line.
  for (int i = 0; i < 3000; ++i) {
    const std::string line = std::to_string(i) + std::string(60, 'b') + "\n";
    expected.push_back({static_cast<int64_t>(lines.size()), line, false, false});
    lines += line;
  }
  EXPECT_EQ(readRecords(lines, Dialect{}), expected);
}

// `n` bytes of text, neither separator nor quote nor line end among them.
std::string text(size_t n) {
  std::string bytes;
  for (size_t i = 0; i < n; ++i) bytes += static_cast<char>('a' + i % 26);
  return bytes;
}

// `content` in quotes.
std::string inQuotes(const std::string& content) {
  std::string field = "\"";
  field += content;
  field += '"';
  return field;
}

// `fields` and `quoted` run in step, one flag for each field, as both are read by the same index.
struct FieldEndsCase {
  const char* name;
  std::vector<std::string> fields;  // as the record holds them; S is the separator
  std::vector<bool> quoted;
};

// Fields are looked for several bytes at a time: their ends must not
// depend on where those blocks of bytes begin and end.
TEST(QuotingTest, FieldEndsWhereverTheyFall) {
  std::vector<std::string> many;
  std::vector<bool> manyQuoted;
  // Lengths from 0 to 39, every third one quoted and so two bytes longer, move the field ends
  // across several blocks.
  for (size_t n = 0; n < 40; ++n) {
    many.push_back(n % 3 == 0 ? inQuotes(text(n)) : text(n));
    manyQuoted.push_back(n % 3 == 0);
  }
  // Quotes add a byte on each side: 14 letters put the closing quote at offset 15, the last of the
  // first 16 bytes, and with `""` after them the pair lies at 15 and 16, on both sides of that
  // edge.
  const std::vector<FieldEndsCase> cases = {
      {"plain fields about a block long",
       {text(15), text(16), text(17), "", text(31), text(33)},
       {false, false, false, false, false, false}},
      {"closing quote a block's last byte", {inQuotes(text(14)), "x"}, {true, false}},
      {"doubled quote split by a block's end",
       {inQuotes(text(14) + "\"\"" + text(5)), text(2)}, {true, false}},
      {"separator in quotes past a block", {inQuotes(text(20) + "S" + text(20)), text(3)},
       {true, false}},
      {"lone quote past a block: plain text", {inQuotes(text(20)) + "x" + text(3), "y"},
       {false, false}},
      {"line end in quotes past a block", {inQuotes(text(20) + "\n" + text(20)), text(17)},
       {true, false}},
      {"many fields of many lengths", many, manyQuoted},
  };
  for (const Dialect dialect : {Dialect{'\t', true}, Dialect{',', true}}) {
    for (const FieldEndsCase& c : cases) {
      std::string record;
      std::vector<FieldEnd> expected;
      for (size_t i = 0; i < c.fields.size(); ++i) {
        if (i > 0) record += dialect.separator;
        record += withSeparator(c.fields[i], dialect);
        expected.push_back({record.size(), c.quoted[i]});
      }
      // A tab-separated record without a quote is taken whole, unsplit.
      if (dialect.separator == '\t' && record.find('"') == std::string::npos) expected.clear();
      // A line follows, so the record ends at its LF and not at the end of the data; the last
      // field's end leaves that LF out.
      MemoryFile file(record + "\nnext\n");
      TextInput in(file, dialect);
      LineBuffer read;
      ASSERT_EQ(in.readRecord(read), LineRead::LINE) << c.name;
      std::vector<FieldEnd> ends(read.fieldEnds().data(),
                                 read.fieldEnds().data() + read.fieldEnds().size());
      ASSERT_EQ(ends.size(), expected.size()) << c.name << ", separator " << int{dialect.separator};
      for (size_t i = 0; i < ends.size(); ++i) {
        EXPECT_EQ(ends[i].end, expected[i].end) << c.name << ", field " << i + 1;
        EXPECT_EQ(ends[i].quoted, expected[i].quoted) << c.name << ", field " << i + 1;
      }
    }
  }
}

struct SplitCase {
  const char* name;
  std::string record;  // S is the separator
  std::vector<std::string> values;
  std::vector<bool> quoted;
};

TEST(QuotingTest, FieldsAndTheirText) {
  // A separator at the end leaves one more field, empty: `aSbS` has three. In `"abSc"d"S"e` the
  // quote after c is followed by d, so the first field is plain and ends at the S inside; the last
  // has no closing quote. The mark is kept in the value although the quote after it is dropped.
  const std::vector<SplitCase> cases = {
      {"plain", "aSbS", {"a", "b", ""}, {false, false, false}},
      {"quoted", "\"a\"S\"\"S\"x\"\"y\"", {"a", "", "x\"y"}, {true, true, true}},
      {"separator and line end inside", "\"aSb\nc\"Sd", {"aSb\nc", "d"}, {true, false}},
      {"not well formed", "\"abSc\"d\"S\"e", {"\"ab", "c\"d\"", "\"e"}, {false, false, false}},
      {"closed by the end", "xS\"1,234\"", {"x", "1,234"}, {false, true}},
      {"mark stays with the first field", "\xEF\xBB\xBF\"id\"Sn",
       {"\xEF\xBB\xBFid", "n"}, {true, false}},
  };
  for (const Dialect dialect : {Dialect{'\t', true}, Dialect{',', true}}) {
    for (const SplitCase& c : cases) {
      std::vector<std::string> values;
      std::vector<bool> quoted;
      splitFields(withSeparator(c.record, dialect), dialect, INT32_MAX,
                  [&](int32_t number, const Field& field) {
                    EXPECT_EQ(number, static_cast<int32_t>(values.size() + 1));
                    // Unquoting never lengthens a field, so its raw size is room enough: `"x""y"`
                    // is 6 bytes and gives 3.
                    std::string text(field.raw.size(), '\0');
                    text.resize(unquote(field, text.data(), text.size()));
                    values.push_back(text);
                    quoted.push_back(field.quoted);
                    return true;
                  });
      std::vector<std::string> expected = c.values;
      for (std::string& v : expected) v = withSeparator(v, dialect);
      EXPECT_EQ(values, expected) << c.name;
      EXPECT_EQ(quoted, c.quoted) << c.name;
    }
  }
}

TEST(QuotingTest, DialectAndSetting) {
  EXPECT_EQ(dialectOf("a.csv", true).separator, ',');
  EXPECT_EQ(dialectOf("dir/A.CsV", true).separator, ',');
  EXPECT_EQ(dialectOf("a.csv.txt", true).separator, '\t');
  EXPECT_EQ(dialectOf("csv", true).separator, '\t');
  // Starts false, so that the unset case is seen to write true.
  bool quoting = false;
  EXPECT_TRUE(parseQuotingSetting(std::nullopt, &quoting));
  EXPECT_TRUE(quoting);
  EXPECT_TRUE(parseQuotingSetting("OFF", &quoting));
  EXPECT_FALSE(quoting);
  EXPECT_TRUE(parseQuotingSetting("on", &quoting));
  EXPECT_TRUE(quoting);
  // Nothing is trimmed: `off ` with its blank is refused.
  for (const char* bad : {"", "0", "no", "off "}) {
    EXPECT_FALSE(parseQuotingSetting(std::string(bad), &quoting)) << bad;
  }
}

}  // namespace
}  // namespace qarvel
