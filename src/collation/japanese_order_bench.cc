// The time to make the Japanese order's sort keys of 2,000,000 フリガナ-like
// fields (katakana names, some half-width, a space between family and
// given name), against copying the same texts: a rough measure of what the
// `j` key adds to loading a job, in each encoding. Prints figures; checks
// nothing.
//
//   japanese_order_bench [FIELDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "chars/shift_jis.h"
#include "chars/unicode.h"
#include "collation/japanese_order.h"

namespace qarvel {
namespace {

// The fixed seed makes one build produce the same fields on each run, so its figures can be
// compared. About one field in ten is taken whole from the half-width list; the others join a
// family name and a given name.
std::vector<std::string> furigana(size_t count) {
  static const char* const kFamily[] = {"サトウ", "スズキ", "タカハシ", "タナカ", "ワタナベ", "イトウ",
                                        "ヤマモト", "ナカムラ", "コバヤシ", "カトウ", "ヨシダ", "ヤマダ",
                                        "ササキ", "ヤマグチ", "マツモト", "イノウエ", "キムラ", "ハヤシ",
                                        "シミズ", "ヤマザキ", "モリ", "アベ", "イケダ", "ハシモト"};
  static const char* const kGiven[] = {"タロウ", "ハナコ", "ショウタ", "ユウキ", "ミサキ", "リョウ",
                                       "キョウコ", "ジュンイチ", "ユウコ", "ケンタ", "サクラ", "ダイスケ",
                                       "ヒロシ", "メグミ", "コウヘイ", "チヒロ", "シュウヘイ", "ヨーコ"};
  static const char* const kHalfWidth[] = {"ｻﾄｳ ﾀﾛｳ", "ｽｽﾞｷ ﾊﾅｺ", "ﾀｶﾊｼ ｼｮｳﾀ", "ﾀﾅｶ ﾕｳｷ"};
  std::mt19937 random(7);
  std::vector<std::string> out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    if (random() % 10 == 0) {
      out.emplace_back(kHalfWidth[random() % std::size(kHalfWidth)]);
    } else {
      out.push_back(std::string(kFamily[random() % std::size(kFamily)]) + "　" +
                    kGiven[random() % std::size(kGiven)]);
    }
  }
  return out;
}

// Converts one character at a time and ends the program on one with no Shift_JIS code, so a name
// added to the lists must have one.
std::string toShiftJis(const std::string& text) {
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    const size_t length = utf8CharacterLength(std::string_view(text).substr(i));
    uint16_t code = 0;
    // The length is tested first: 0 means no character starts here, and adding it to `i` would
    // never advance.
    if (length == 0 || !chars::shiftJisOf(decodeUtf8(p + i, length), &code)) std::abort();
    // The high byte goes first: ア, 0x8341, gives 0x83 0x41, while half-width ｱ, 0xB1, stays one
    // byte.
    if (code > 0xFF) out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
    i += length;
  }
  return out;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The best of a few rounds, in milliseconds, of `work` over the fields.
template <typename Work>
double best(Work work) {
  double fastest = 1e300;
  // The fastest round counts, which also drops the first Shift_JIS round's cost of building the
  // character arrays.
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    work();
    fastest = std::min(fastest, millisecondsSince(start));
  }
  return fastest;
}

void measure(const char* name, const std::vector<std::string>& fields, TextEncoding encoding) {
  size_t textBytes = 0;
  size_t bound = 0;
  for (const std::string& field : fields) {
    textBytes += field.size();
    // Keys are written back to back, and each call needs its full bound free from where it starts.
    // The sum of the bounds ensures that: a 21-byte field adds 8 * 21 + 8 = 176 bytes.
    bound += japaneseSortKeyBound(field.size());
  }
  std::vector<unsigned char> out(std::max(bound, textBytes));
  size_t keyBytes = 0;
  const double copy = best([&] {
    unsigned char* at = out.data();
    for (const std::string& field : fields) {
      std::memcpy(at, field.data(), field.size());
      at += field.size();
    }
  });
  const double keys = best([&] {
    unsigned char* at = out.data();
    // The returned length includes the NUL, so the next key starts right after it and `keyBytes`
    // counts the NULs too.
    for (const std::string& field : fields) at += japaneseSortKey(field, encoding, at);
    keyBytes = static_cast<size_t>(at - out.data());
  });
  // Milliseconds times 1e6 are nanoseconds: 200 ms over 2,000,000 fields is 100 ns a field.
  std::printf("%-9s %zu fields, %5.1f MB of text: copy %7.1f ms, sort keys %7.1f ms (%.0f ns a field), "
              "keys %5.1f MB (%.2f bytes a text byte)\n",
              name, fields.size(), textBytes / 1e6, copy, keys, keys * 1e6 / static_cast<double>(fields.size()),
              keyBytes / 1e6, static_cast<double>(keyBytes) / static_cast<double>(textBytes));
}

}  // namespace
}  // namespace qarvel

int main(int argc, char** argv) {
  const size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2000000;
  const std::vector<std::string> utf8 = qarvel::furigana(count);
  std::vector<std::string> sjis;
  sjis.reserve(utf8.size());
  // Converted before any timing, so both runs measure the same names and differ only in encoding.
  for (const std::string& field : utf8) sjis.push_back(qarvel::toShiftJis(field));
  qarvel::measure("Shift_JIS", sjis, qarvel::TextEncoding::SHIFT_JIS);
  qarvel::measure("UTF-8", utf8, qarvel::TextEncoding::UTF8);
  return 0;
}
