#include "output/write_behind.h"

#include <cstring>
#include <new>

namespace qarvel {

WriteBehind::WriteBehind(OutputFile& out) : out_(out) {
  if (!mayStartThreads()) return;
  buffers_.reset(new (std::nothrow) char[2 * kBufferSize]);
  if (buffers_ == nullptr) return;
  filling_ = buffers_.get();
  if (!thread_.start([this] { return writeHanded(); })) {
    buffers_.reset();
    filling_ = nullptr;
  }
}

WriteBehind::~WriteBehind() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    changed_.notify_all();
  }
  thread_.join();
}

bool WriteBehind::write(const char* data, size_t n) {
  if (filling_ == nullptr) {  // no thread: the caller's call, its own reason
    if (failure_ == SUCCESS && !out_.write(data, n)) failure_ = ERR_OUTPUT_WRITE;
    return failure_ == SUCCESS;
  }
  while (n > 0) {
    const size_t taken = std::min(n, kBufferSize - filled_);
    std::memcpy(filling_ + filled_, data, taken);
    filled_ += taken;
    data += taken;
    n -= taken;
    if (filled_ == kBufferSize && !handOver()) return false;
  }
  return true;
}

bool WriteBehind::finish() {
  if (filling_ == nullptr) return failure_ == SUCCESS;
  if (filled_ > 0 && !handOver()) return false;
  std::unique_lock<std::mutex> lock(mutex_);
  return awaitWritten(lock);
}

bool WriteBehind::awaitWritten(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [&] { return handed_ == nullptr; });
  if (failure_ == SUCCESS) return true;
  noteSystemFailure(reason_);
  return false;
}

bool WriteBehind::handOver() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!awaitWritten(lock)) return false;
  handed_ = filling_;
  handedSize_ = filled_;
  changed_.notify_all();
  // The other buffer is free: the thread has written it.
  filling_ = filling_ == buffers_.get() ? buffers_.get() + kBufferSize : buffers_.get();
  filled_ = 0;
  return true;
}

Status WriteBehind::writeHanded() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return handed_ != nullptr || done_; });
    if (done_) return SUCCESS;
    const char* data = handed_;
    const size_t size = handedSize_;
    lock.unlock();
    // The caller touches neither the handed buffer nor out_ meanwhile. A
    // write that throws fails as one that returns false does: the caller,
    // waiting for the buffer, is told.
    const Status written =
        runCatching([&] { return out_.write(data, size) ? SUCCESS : ERR_OUTPUT_WRITE; });
    const SystemFailure reason = lastSystemFailure();
    lock.lock();
    if (written != SUCCESS && failure_ == SUCCESS) {
      failure_ = written;
      reason_ = reason;
    }
    handed_ = nullptr;
    changed_.notify_all();
  }
}

}  // namespace qarvel
