// Scratch files that fail where a test says: their creation, a write that
// reaches a given byte, a read-back past a given byte. Each is the
// platform's TemporaryFile underneath, so that what is left behind, or not,
// is the platform's own doing.
#ifndef QARVEL_TESTING_FAULTY_FILES_H_
#define QARVEL_TESTING_FAULTY_FILES_H_

#include <cstdint>
#include <memory>

#include "platform/platform.h"

namespace qarvel::testing {

// Where the files fail, counted over all the files made; -1: never.
struct FaultPlan {
  int failedCreate = -1;          // the creation with this number, from 0
  int64_t writeFailsAt = -1;      // the write that would reach this byte
  int64_t readFailsAfter = -1;    // a read once this many bytes are read
};

class FaultyFiles final : public ScratchFiles {
 public:
  explicit FaultyFiles(FaultPlan plan) : plan_(plan) {}

  std::unique_ptr<ScratchFile> make() override {
    return std::make_unique<FaultyFile>(*this);
  }

  // The files made so far.
  int made() const { return creates_; }

 private:
  class FaultyFile final : public ScratchFile {
   public:
    explicit FaultyFile(FaultyFiles& files) : files_(files) {}
    bool create(const char* folder) override {
      if (files_.creates_++ == files_.plan_.failedCreate) return false;
      return file_.create(folder);
    }
    bool append(const char* data, size_t n) override {
      const int64_t reach = files_.written_ + static_cast<int64_t>(n);
      if (files_.plan_.writeFailsAt >= 0 && reach > files_.plan_.writeFailsAt) return false;
      files_.written_ = reach;
      return file_.append(data, n);
    }
    uint64_t appended() const override { return file_.appended(); }
    int64_t readAt(uint64_t offset, char* buffer, size_t n) override {
      if (files_.plan_.readFailsAfter >= 0 && files_.read_ >= files_.plan_.readFailsAfter) {
        return -1;
      }
      const int64_t got = file_.readAt(offset, buffer, n);
      if (got > 0) files_.read_ += got;
      return got;
    }
    int64_t size() override { return file_.size(); }

   private:
    FaultyFiles& files_;
    TemporaryFile file_;
  };

  const FaultPlan plan_;
  int creates_ = 0;
  int64_t written_ = 0;
  int64_t read_ = 0;
};

}  // namespace qarvel::testing

#endif  // QARVEL_TESTING_FAULTY_FILES_H_
