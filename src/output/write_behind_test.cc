#include "output/write_behind.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/memory_output.h"

namespace qarvel {
namespace {

using testing::MemoryOutput;

// Bytes that show where each one came from: a write that is lost, doubled
// or out of order changes them.
std::string numbered(size_t n, size_t seed) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 7) % 251);
  return bytes;
}

// Each case writes pieces of these sizes, then finishes, on one thread and
// on two.
struct Case {
  const char* name;
  std::vector<size_t> pieces;
};

class WriteBehindTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { holdToOneThread(GetParam()); }
  void TearDown() override { holdToOneThread(false); }
};

TEST_P(WriteBehindTest, EveryByteArrivesInOrder) {
  constexpr size_t kBuffer = WriteBehind::kBufferSize;
  const Case cases[] = {
      {"nothing", {}},
      {"less than a buffer", {1, 100, 7}},
      {"exactly a buffer", {kBuffer}},
      {"pieces across buffers", {kBuffer - 3, 5, kBuffer, 2 * kBuffer + 1, 1}},
      {"one write of many buffers", {5 * kBuffer + 17}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryOutput out;
    std::string expected;
    {
      WriteBehind behind(out);
      for (size_t i = 0; i < c.pieces.size(); ++i) {
        const std::string piece = numbered(c.pieces[i], i);
        ASSERT_TRUE(behind.write(piece.data(), piece.size()));
        expected += piece;
      }
      ASSERT_TRUE(behind.finish());
      EXPECT_EQ(out.bytes.size(), expected.size());
    }
    EXPECT_TRUE(out.bytes == expected);
  }
}

TEST_P(WriteBehindTest, AFailedWriteFailsWhatFollows) {
  constexpr size_t kBuffer = WriteBehind::kBufferSize;
  const std::string piece = numbered(kBuffer, 1);
  // The second write to the file fails: with a thread, the caller hears
  // of it when it hands over a buffer or finishes; without, at once.
  MemoryOutput out(/*failAt=*/1);
  WriteBehind behind(out);
  bool failed = false;
  for (int i = 0; i < 6 && !failed; ++i) failed = !behind.write(piece.data(), piece.size());
  if (!failed) failed = !behind.finish();
  EXPECT_TRUE(failed);
  EXPECT_EQ(out.bytes, piece);  // the first buffer, and nothing after the failure
  EXPECT_FALSE(behind.finish());
}

INSTANTIATE_TEST_SUITE_P(Threads, WriteBehindTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "OneThread" : "TwoThreads";
                         });

}  // namespace
}  // namespace qarvel
