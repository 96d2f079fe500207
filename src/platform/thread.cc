#include <atomic>
#include <exception>
#include <new>
#include <string>
#include <system_error>

#include "platform/platform.h"

namespace qarvel {

namespace {

std::atomic<bool> heldToOneThread{false};

// The calling thread's last failure.
thread_local SystemFailure lastFailure;

}  // namespace

SystemFailure lastSystemFailure() { return lastFailure; }

void noteSystemFailure(SystemFailure failure) { lastFailure = failure; }

Status statusOfException(std::string* what) {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return ERR_LOAD_MEMORY;
  } catch (const std::exception& e) {
    if (what != nullptr) {
      try {
        *what = e.what();
      } catch (...) {  // no memory for the text: the status alone
      }
    }
    return ERR_INTERNAL;
  } catch (...) {
    return ERR_INTERNAL;
  }
}

Status runCatching(const std::function<Status()>& body) {
  try {
    return body();
  } catch (...) {
    return statusOfException();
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
