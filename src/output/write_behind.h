// Writing behind: a file's writes done on a second thread, while the
// caller goes on making the next bytes.
#ifndef QARVEL_OUTPUT_WRITE_BEHIND_H_
#define QARVEL_OUTPUT_WRITE_BEHIND_H_

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

#include "platform/platform.h"
#include "status/status.h"

namespace qarvel {

// An output whose bytes reach `out` from a second thread: the caller fills
// one buffer while the thread writes the other. Where no thread or memory
// for the buffers can be had, each write goes to `out` at once, on the
// caller's thread. Its writes and finish() are called from one thread.
//
// A write to `out` that fails, or throws, on the thread fails every write
// and finish() after it; the caller then has its status from failure(),
// and the system's reason for it as its own lastSystemFailure().
class WriteBehind final : public OutputFile {
 public:
  // The size of each of the two buffers.
  static constexpr size_t kBufferSize = size_t{1} << 20;

  explicit WriteBehind(OutputFile& out);
  // Waits for the thread; what was not yet written when finish() was not
  // called is dropped.
  ~WriteBehind() override;
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Takes the `n` bytes at `data`, to be written after those before. False
  // when a write to `out` failed, this one or an earlier one.
  bool write(const char* data, size_t n) override;

  // Writes what is held and waits until every byte taken is written. True
  // when every write succeeded.
  bool finish();

  // Why the writes failed, once one returned false: ERR_OUTPUT_WRITE for a
  // write to `out` that failed; where one threw, ERR_LOAD_MEMORY for a
  // shortage of memory and ERR_INTERNAL for anything else. SUCCESS while
  // none failed.
  Status failure() const { return failure_; }

 private:
  // Hands the filled buffer to the thread, once it has written the last
  // one. False when a write failed.
  bool handOver();
  // Waits until the thread has written what it was handed. False when a
  // write failed; then the caller's thread has its reason. Called with
  // mutex_ held.
  bool awaitWritten(std::unique_lock<std::mutex>& lock);
  Status writeHanded();

  OutputFile& out_;
  std::unique_ptr<char[]> buffers_;  // two of kBufferSize, or none
  char* filling_ = nullptr;          // the caller's buffer
  size_t filled_ = 0;
  Thread thread_;
  // Guards handed_, handedSize_, failure_, reason_ and done_; changed_
  // tells either side that one of them changed. failure_ is the caller's
  // alone where there is no thread.
  std::mutex mutex_;
  std::condition_variable changed_;
  char* handed_ = nullptr;  // the buffer the thread is to write, if any
  size_t handedSize_ = 0;
  Status failure_ = SUCCESS;  // a write to out_ failed, or threw
  SystemFailure reason_;      // the system's reason, noted on the thread
  bool done_ = false;         // nothing more will be handed
};

}  // namespace qarvel

#endif  // QARVEL_OUTPUT_WRITE_BEHIND_H_
