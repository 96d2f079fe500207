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
  if (filling_ == nullptr) {  // no thread: failed_ is the caller's alone
    if (!failed_ && !out_.write(data, n)) failed_ = true;
    return !failed_;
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
  if (filling_ == nullptr) return !failed_;
  if (filled_ > 0 && !handOver()) return false;
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return handed_ == nullptr; });
  return !failed_;
}

bool WriteBehind::handOver() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return handed_ == nullptr; });
  if (failed_) return false;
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
    // The caller touches neither the handed buffer nor out_ meanwhile.
    const bool written = out_.write(data, size);
    lock.lock();
    if (!written) failed_ = true;
    handed_ = nullptr;
    changed_.notify_all();
  }
}

}  // namespace qarvel
