#include "output/write_behind.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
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

// An output whose second write fails in the way a case says: by throwing,
// or by returning false with the system's reason noted on its thread.
class FailingOutput final : public OutputFile {
 public:
  enum class Way { NO_MEMORY, THROWS, DISK_FULL };
  explicit FailingOutput(Way way) : way_(way) {}

  bool write(const char* /*data*/, size_t /*n*/) override {
    if (writes_++ == 0) return true;
    switch (way_) {
      case Way::NO_MEMORY: throw std::bad_alloc();
      case Way::THROWS: throw std::runtime_error("broken");
      case Way::DISK_FULL: break;
    }
    noteSystemFailure({SystemFailure::Kind::DISK_FULL, 28});
    return false;
  }

 private:
  const Way way_;
  int writes_ = 0;
};

TEST_P(WriteBehindTest, AWriteThatFailsOrThrowsEndsWithItsStatus) {
  struct FailCase {
    const char* name;
    FailingOutput::Way way;
    Status status;
  };
  const FailCase cases[] = {
      {"throws bad_alloc", FailingOutput::Way::NO_MEMORY, ERR_LOAD_MEMORY},
      {"throws anything else", FailingOutput::Way::THROWS, ERR_INTERNAL},
      {"fails", FailingOutput::Way::DISK_FULL, ERR_OUTPUT_WRITE},
  };
  const std::string piece = numbered(WriteBehind::kBufferSize, 1);
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    FailingOutput out(c.way);
    // The caller's own last failure is another one: what it hears of the
    // failed write must be the write's.
    noteSystemFailure({SystemFailure::Kind::NOT_FOUND, 2});
    // Every write after the failure fails, and none waits for the thread
    // for ever. On one thread a throw reaches the caller itself.
    const Status status = runCatching([&] {
      WriteBehind behind(out);
      for (int i = 0; i < 4; ++i) {
        if (!behind.write(piece.data(), piece.size())) return behind.failure();
      }
      return behind.finish() ? SUCCESS : behind.failure();
    });
    EXPECT_EQ(status, c.status);
    if (c.status == ERR_OUTPUT_WRITE) {
      EXPECT_EQ(lastSystemFailure().kind, SystemFailure::Kind::DISK_FULL);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, WriteBehindTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "OneThread" : "TwoThreads";
                         });

}  // namespace
}  // namespace qarvel
