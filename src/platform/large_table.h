// A large table that a run fills front to back, in memory of the
// platform's large buffers.
#ifndef QARVEL_PLATFORM_LARGE_TABLE_H_
#define QARVEL_PLATFORM_LARGE_TABLE_H_

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/platform.h"

namespace qarvel {

// Items of T, a type copied as bytes, in one block of memory: a large
// buffer of the platform where its size is known ahead (reserve), else a
// block of the heap that grows as needed. Every function that can take
// memory says whether it could; none throws.
template <class T>
class LargeTable {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  LargeTable() = default;
  ~LargeTable() { release(); }
  LargeTable(const LargeTable&) = delete;
  LargeTable& operator=(const LargeTable&) = delete;

  T& operator[](size_t i) { return items_[i]; }
  const T& operator[](size_t i) const { return items_[i]; }
  T* data() { return items_; }
  const T* data() const { return items_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }

  // Makes room for `count` items in all, the number the table will hold:
  // an empty table takes a large buffer where it is large (large pages,
  // which come as they are first written), else it grows as
  // append() does. False when the memory cannot be had; the items stay as
  // they are.
  bool reserve(size_t count) {
    if (count <= capacity_) return true;
    if (count > SIZE_MAX / sizeof(T)) return false;
    const size_t bytes = count * sizeof(T);
    if (capacity_ > 0 || bytes < kLargeBytes) return grow(count);
    char* buffer = allocateBuffer(bytes);
    if (buffer == nullptr) return false;
    items_ = reinterpret_cast<T*>(buffer);
    capacity_ = count;
    large_ = true;
    return true;
  }

  // Appends one item, the room doubling where it must. Null when the
  // memory cannot be had; else the new item, undefined until written.
  T* append() {
    if (size_ == capacity_ && !grow(capacity_ < 1024 ? 1024 : 2 * capacity_)) return nullptr;
    return &items_[size_++];
  }

  // Appends `n` items, as append() does one.
  T* append(size_t n) {
    if (n > capacity_ - size_) {
      size_t room = capacity_ < 1024 ? 1024 : 2 * capacity_;
      if (room - size_ < n) room = size_ + n;
      if (room < size_ || !grow(room)) return nullptr;
    }
    T* first = items_ + size_;
    size_ += n;
    return first;
  }

  // Makes room for `count` items in all, from the heap, where a large
  // block grows in place and its pages come as they are first written.
  // False when the memory cannot be had; the items stay as they are.
  bool grow(size_t count) {
    if (count <= capacity_) return true;
    if (count > SIZE_MAX / sizeof(T)) return false;
    char* bigger = static_cast<char*>(std::realloc(large_ ? nullptr : items_, count * sizeof(T)));
    if (bigger == nullptr) return false;
    if (large_) {
      if (size_ > 0) std::memcpy(bigger, items_, size_ * sizeof(T));
      release();
      large_ = false;
    }
    items_ = reinterpret_cast<T*>(bigger);
    capacity_ = count;
    return true;
  }

  // Forgets the items from `count` on; keeps the memory.
  void truncate(size_t count) {
    if (count < size_) size_ = count;
  }

  // Forgets every item; keeps the memory.
  void clear() { size_ = 0; }

  // Trades items and memory with `other`.
  void swap(LargeTable& other) {
    std::swap(items_, other.items_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(large_, other.large_);
  }

 private:
  // Tables of this size and more take large buffers.
  static constexpr size_t kLargeBytes = size_t{1} << 20;

  void release() {
    if (large_) {
      freeBuffer(reinterpret_cast<char*>(items_), capacity_ * sizeof(T));
    } else {
      std::free(items_);
    }
    items_ = nullptr;
  }

  T* items_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  bool large_ = false;  // items_ is a large buffer, not a block of the heap
};

}  // namespace qarvel

#endif  // QARVEL_PLATFORM_LARGE_TABLE_H_
