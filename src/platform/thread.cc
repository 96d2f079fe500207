#include <atomic>
#include <new>
#include <system_error>

#include "platform/platform.h"

namespace qarvel {

namespace {

std::atomic<bool> heldToOneThread{false};

}  // namespace

Status runCatching(const std::function<Status()>& body) {
  try {
    return body();
  } catch (...) {
    return ERR_LOAD_MEMORY;
  }
}

void holdToOneThread(bool held) { heldToOneThread = held; }

bool mayStartThreads() { return !heldToOneThread && std::thread::hardware_concurrency() > 1; }

Thread::~Thread() {
  if (thread_.joinable()) thread_.join();
}

bool Thread::start(std::function<Status()> body) {
  if (!mayStartThreads() || thread_.joinable()) return false;
  status_ = SUCCESS;
  try {
    thread_ = std::thread([this, body = std::move(body)] { status_ = runCatching(body); });
  } catch (...) {
    // std::system_error where the system has no thread to give,
    // std::bad_alloc where the thread's own state cannot be had.
    return false;
  }
  return true;
}

Status Thread::join() {
  if (!thread_.joinable()) return SUCCESS;
  thread_.join();
  return status_;
}

}  // namespace qarvel
