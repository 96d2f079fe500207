// What every platform must do alike. platform_posix_test.cc and
// platform_win32_test.cc hold what only one of them has.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/new_name.h"
#include "testing/test_files.h"

namespace qarvel {
namespace {

using testing::TempDir;

// The name must stay free until place() succeeds. The "\r\n" has to come back as the same four
// bytes, which shows that write() translates no line ends, and the listing shows that no working
// file stays beside the placed one.
TEST(NewFileTest, AppearsAtItsPathOnlyWhenPlaced) {
  TempDir dir;
  const std::string path = dir.path("new.txt");
  NewFile out;
  ASSERT_TRUE(out.create(path.c_str()));
  EXPECT_TRUE(out.write("ab\r\n", 4));
  EXPECT_FALSE(pathExists(path.c_str()));
  EXPECT_EQ(out.place(), NewFile::Placing::PLACED);
  EXPECT_EQ(dir.read("new.txt"), "ab\r\n");
  EXPECT_EQ(dir.list(), std::vector<std::string>{"new.txt"});
}

TEST(NewFileTest, NeverTakesThePlaceOfWhatAppearedMeanwhile) {
  // Whatever appears at the path between the check and the placing is left
  // as it is, and the run's file is gone.
  TempDir dir;
  // Both rounds share one folder, so the checks after the loop see what each of them left.
  for (const char* intruder : {"file.txt", "folder"}) {
    SCOPED_TRACE(intruder);
    NewFile out;
    ASSERT_TRUE(out.create(dir.path(intruder).c_str()));
    EXPECT_TRUE(out.write("new", 3));
    if (std::string(intruder) == "folder") {
      std::filesystem::create_directory(dir.path(intruder));
    } else {
      dir.write(intruder, "keep");
    }
    // Placing must not replace: a plain POSIX rename would silently overwrite file.txt.
    EXPECT_EQ(out.place(), NewFile::Placing::PATH_TAKEN);
  }
  EXPECT_EQ(dir.read("file.txt"), "keep");
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"file.txt", "folder"}));
  // Catches a placing that moves the new file into the folder instead of failing.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path("folder")));
}

TEST(NewFileTest, DiscardedOrUnplacedLeavesNothing) {
  TempDir dir;
  {
    NewFile out;
    ASSERT_TRUE(out.create(dir.path("a.txt").c_str()));
    EXPECT_TRUE(out.write("x", 1));
    // An explicit discard and the destructor at the end of the next block must both remove what
    // was written.
    out.discard();
  }
  {
    NewFile out;  // dropped without a word
    ASSERT_TRUE(out.create(dir.path("b.txt").c_str()));
    EXPECT_TRUE(out.write("x", 1));
  }
  EXPECT_TRUE(dir.list().empty());
}

TEST(NewFileTest, RefusedWhereNoFileCanBeMade) {
  TempDir dir;
  dir.write("file.txt", "keep");
  // In turn: a missing parent folder, a regular file used as a folder, the folder itself, and no
  // path at all.
  for (const std::string& path : {dir.path("no/such/out.txt"), dir.path("file.txt/out.txt"),
                                  dir.path("") , std::string()}) {
    SCOPED_TRACE(path);
    NewFile out;
    EXPECT_FALSE(out.create(path.c_str()));
  }
  EXPECT_EQ(dir.list(), std::vector<std::string>{"file.txt"});
}

// createUnderNewName hands the callback one candidate name after another. NAME_TAKEN leads to the
// next name, CREATED and FAILED end the search, and it gives up after 100 names. In the third case
// the CREATED behind the FAILED is therefore never reached, which makes two attempts.
TEST(NewNameTest, TakenNamesAreSkippedAFailureEndsAtOnce) {
  struct Case {
    std::vector<Creation> results;  // what the attempts come to, in turn
    bool created;
    size_t attempts;
  };
  const std::vector<Case> cases = {
      {{Creation::CREATED}, true, 1},
      {{Creation::NAME_TAKEN, Creation::NAME_TAKEN, Creation::CREATED}, true, 3},
      {{Creation::NAME_TAKEN, Creation::FAILED, Creation::CREATED}, false, 2},
      {std::vector<Creation>(150, Creation::NAME_TAKEN), false, 100},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    EXPECT_EQ(createUnderNewName(42, [&](const std::string& name) {
                names.push_back(name);
                // The name is pushed first, so attempt n reads result n - 1. The 150 results of
                // the last case leave room to count attempts beyond the limit of 100 without
                // reading past the vector.
                return c.results[names.size() - 1];
              }),
              c.created);
    ASSERT_EQ(names.size(), c.attempts);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size())
        << "a name tried twice";
    for (const std::string& name : names) {
      // The number passed in becomes part of the name; rfind with position 0 matches only at the
      // start.
      EXPECT_EQ(name.rfind(".qarvel-42-", 0), 0u) << name;
      EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    }
  }
}

TEST(PathExistsTest, AnythingAtThePathCounts) {
  TempDir dir;
  dir.write("file.txt", "");
  std::filesystem::create_directory(dir.path("folder"));
  EXPECT_TRUE(pathExists(dir.path("file.txt").c_str()));
  EXPECT_TRUE(pathExists(dir.path("folder").c_str()));
  EXPECT_FALSE(pathExists(dir.path("missing.txt").c_str()));
  EXPECT_FALSE(pathExists(dir.path("no/such/file.txt").c_str()));
}

TEST(InputFileTest, ReadsAtAnyOffset) {
  TempDir dir;
  for (const std::string& content : {std::string(), std::string("0123456789")}) {
    InputFile file;
    // dir.write returns the path it wrote. That temporary string lives until the whole expression
    // ends, so the pointer is good for the open call.
    ASSERT_TRUE(file.open(dir.write("in.txt", content).c_str()));
    EXPECT_EQ(file.size(), static_cast<int64_t>(content.size()));
    char buffer[16];
    EXPECT_EQ(std::string(buffer, file.readAt(3, buffer, 4)),
              content.empty() ? "" : "3456");
    // A range that runs over the end is cut, not refused: of 16 bytes asked for at offset 8 of 10,
    // two come back. At or past the end the count is 0.
    EXPECT_EQ(std::string(buffer, file.readAt(8, buffer, 16)),
              content.empty() ? "" : "89");
    EXPECT_EQ(file.readAt(100, buffer, 16), 0);
  }
}

// A folder needs a check of its own, since a POSIX open for reading succeeds on one.
TEST(InputFileTest, OpensFilesOnly) {
  TempDir dir;
  std::filesystem::create_directory(dir.path("folder"));
  for (const std::string& path : {dir.path("missing.txt"), dir.path("folder"), std::string()}) {
    SCOPED_TRACE(path);
    InputFile file;
    EXPECT_FALSE(file.open(path.c_str()));
  }
}

TEST(SystemFailureTest, AFailingCallTellsWhy) {
  using Kind = SystemFailure::Kind;
  TempDir dir;
  std::filesystem::create_directory(dir.path("folder"));
  InputFile file;
  ASSERT_FALSE(file.open(dir.path("missing.txt").c_str()));
  EXPECT_EQ(lastSystemFailure().kind, Kind::NOT_FOUND);
  EXPECT_NE(lastSystemFailure().code, 0u);
  // The same object is opened again after a failure, and the new reason must replace NOT_FOUND.
  ASSERT_FALSE(file.open(dir.path("folder").c_str()));
  EXPECT_EQ(lastSystemFailure().kind, Kind::NOT_A_FILE);
  NewFile out;
  ASSERT_FALSE(out.create(dir.path("no/such/out.txt").c_str()));
  EXPECT_EQ(lastSystemFailure().kind, Kind::NOT_FOUND);
  // Something put at the output path meanwhile.
  ASSERT_TRUE(out.create(dir.path("out.txt").c_str()));
  dir.write("out.txt", "keep");
  EXPECT_EQ(out.place(), NewFile::Placing::PATH_TAKEN);
  EXPECT_EQ(lastSystemFailure().kind, Kind::PATH_TAKEN);
}

TEST(TemporaryFileTest, ReadsBackWhatWasAppendedAndLeavesNothing) {
  TempDir dir;
  const std::string folder = folderOf(dir.path("out.txt").c_str());
  ASSERT_FALSE(folder.empty());
  std::string expected;
  {
    TemporaryFile file;
    ASSERT_TRUE(file.create(folder.c_str()));
    std::string block(100000, '\0');
    // The pattern repeats every 23 bytes, which shares no factor with a power of two. A 4096-byte
    // chunk put in the wrong place would thus be off by two letters and fail the comparison.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>('a' + i % 23);
    char buffer[16];
    // Reads between the appends take nothing from where the next goes.
    for (const std::string& piece : {std::string("head"), block, std::string("tail")}) {
      ASSERT_TRUE(file.append(piece.data(), piece.size()));
      expected += piece;
      EXPECT_EQ(file.readAt(0, buffer, 4), 4);
    }
    EXPECT_EQ(file.appended(), expected.size());
    EXPECT_EQ(file.size(), static_cast<int64_t>(expected.size()));
    // Ten bytes more than the file holds, so the read must stop at the end by itself.
    std::string all(expected.size() + 10, '\0');
    ASSERT_EQ(file.readAt(0, all.data(), all.size()), static_cast<int64_t>(expected.size()));
    all.resize(expected.size());
    // EXPECT_TRUE keeps some 100 kB of text out of the message when this fails.
    EXPECT_TRUE(all == expected);
    // "head" shifts the block to offsets 4 to 100003, so these eight bytes cross a seam between
    // appends: five from the block, then "tai".
    EXPECT_EQ(std::string(buffer, file.readAt(99999, buffer, 8)), expected.substr(99999, 8));
    EXPECT_EQ(std::string(buffer, file.readAt(expected.size() - 2, buffer, 8)), "il");
    // Offsets are 64-bit: 4 GiB on is past the end, not back at the start.
    EXPECT_EQ(file.readAt((uint64_t{1} << 32) + 1, buffer, 8), 0);
    // A second file in the same folder is a file of its own.
    TemporaryFile other;
    ASSERT_TRUE(other.create(folder.c_str()));
    EXPECT_TRUE(other.append("x", 1));
    EXPECT_EQ(other.size(), 1);
  }
  EXPECT_TRUE(dir.list().empty());
}

TEST(TemporaryFileTest, RefusedWhereNoFolderIs) {
  TempDir dir;
  dir.write("file.txt", "keep");
  for (const std::string& folder : {dir.path("missing"), dir.path("file.txt")}) {
    SCOPED_TRACE(folder);
    TemporaryFile file;
    EXPECT_FALSE(file.create(folder.c_str()));
  }
  EXPECT_EQ(dir.list(), std::vector<std::string>{"file.txt"});
}

TEST(MemoryFactsTest, ThePlatformTellsAllThree) {
  const MemoryFacts facts = memoryFacts();
  EXPECT_GT(facts.totalPhysical, uint64_t{16} << 20);
  EXPECT_GT(facts.availablePhysical, 0u);
  EXPECT_LE(facts.availablePhysical, facts.totalPhysical);
  // Room for at least a buffer that this process can have.
  EXPECT_GT(facts.addressSpaceRoom, uint64_t{16} << 20);
  if (sizeof(void*) == 4) {
    // 4 GiB is all that a 32-bit pointer can address.
    EXPECT_LE(facts.addressSpaceRoom, uint64_t{4} << 30);
  }
}

TEST(BufferTest, HoldsWhatIsWritten) {
  const size_t size = size_t{5} << 20;
  char* buffer = allocateBuffer(size);
  ASSERT_NE(buffer, nullptr);
  buffer[0] = 'a';
  // Touching the first and the last byte shows that the whole 5 MiB can be used.
  buffer[size - 1] = 'z';
  EXPECT_EQ(buffer[0] + buffer[size - 1], 'a' + 'z');
  freeBuffer(buffer, size);
}

}  // namespace
}  // namespace qarvel

namespace qarvel {
namespace {

TEST(ThreadTest, ABodysStatusOrShortageComesBackAndHeldRunsStartNone) {
  if (!mayStartThreads()) GTEST_SKIP() << "one core: no thread is ever started";
  Thread done;
  ASSERT_TRUE(done.start([] { return ERR_OUTPUT_WRITE; }));
  // running() means started and not yet joined. The body may have returned already, so a meaning
  // of "still executing" would make this line depend on timing.
  EXPECT_TRUE(done.running());
  EXPECT_FALSE(done.start([] { return SUCCESS; }));  // one body a thread
  // The refused second start must not disturb the first body's status. Joining hands that status
  // over once; a further join finds nothing to wait for and gives SUCCESS.
  EXPECT_EQ(done.join(), ERR_OUTPUT_WRITE);
  EXPECT_FALSE(done.running());
  EXPECT_EQ(done.join(), SUCCESS);

  Thread throwing;
  // An exception that leaves the function of a plain std::thread ends the process, so it has to be
  // caught on the thread and come back through join().
  ASSERT_TRUE(throwing.start([]() -> Status { throw std::bad_alloc(); }));
  EXPECT_EQ(throwing.join(), ERR_LOAD_MEMORY);

  // Left unjoined, it is waited for: no std::terminate.
  {
    Thread unjoined;
    ASSERT_TRUE(unjoined.start([] { return SUCCESS; }));
  }

  // The hold outlasts this test's objects, so it must be lifted at the end or later tests would
  // skip their threads. The checks in between are EXPECTs, which do not return early and leave it
  // set.
  holdToOneThread(true);
  bool ran = false;
  Thread held;
  EXPECT_FALSE(mayStartThreads());
  EXPECT_FALSE(held.start([&] {
    ran = true;
    return SUCCESS;
  }));
  // Joining a thread that never started also gives SUCCESS, so only start()'s false tells that the
  // body did not run.
  EXPECT_EQ(held.join(), SUCCESS);
  EXPECT_FALSE(ran);
  holdToOneThread(false);
}

TEST(RunCatchingTest, AShortageOfMemoryOrAnyOtherThrowHasItsStatus) {
  EXPECT_EQ(runCatching([] { return ERR_OUTPUT_OPEN; }), ERR_OUTPUT_OPEN);
  EXPECT_EQ(runCatching([]() -> Status { throw std::bad_alloc(); }), ERR_LOAD_MEMORY);
  EXPECT_EQ(runCatching([]() -> Status { throw std::out_of_range("at"); }), ERR_INTERNAL);
  // A thrown int does not derive from std::exception, so catching that type alone would let it
  // through.
  EXPECT_EQ(runCatching([]() -> Status { throw 7; }), ERR_INTERNAL);
  // The exception's text, where it has one.
  std::string what = "none";
  try {
    throw std::logic_error("broken rule");
  } catch (...) {
    // statusOfException takes no exception argument: it looks at the one being handled, so it has
    // to be called inside a catch block.
    EXPECT_EQ(statusOfException(&what), ERR_INTERNAL);
  }
  EXPECT_EQ(what, "broken rule");
}

TEST(SystemFailureTest, EachThreadHasItsOwnLastFailure) {
  if (!mayStartThreads()) GTEST_SKIP() << "one core: no thread is ever started";
  noteSystemFailure({SystemFailure::Kind::NOT_FOUND, 2});
  Thread other;
  SystemFailure seenThere;
  ASSERT_TRUE(other.start([&] {
    seenThere = lastSystemFailure();
    noteSystemFailure({SystemFailure::Kind::DISK_FULL, 28});
    return SUCCESS;
  }));
  // seenThere is written on the other thread, and the join makes it ready to read here.
  other.join();
  // A new thread starts with no failure and does not inherit NOT_FOUND from the one that started
  // it.
  EXPECT_EQ(seenThere.kind, SystemFailure::Kind::NONE);
  EXPECT_EQ(lastSystemFailure().kind, SystemFailure::Kind::NOT_FOUND);
}

}  // namespace
}  // namespace qarvel
