// A large table of static storage that a run fills front to back.
#ifndef QARVEL_PLATFORM_LARGE_TABLE_H_
#define QARVEL_PLATFORM_LARGE_TABLE_H_

#include <algorithm>
#include <cstddef>

#include "platform/platform.h"

namespace qarvel {

// N items of T, zero at the start of the process, aligned so that the
// platform's large pages can cover them. Its memory is faulted in a step
// ahead of the writes, as one call in place of a fault a page: in small
// steps over its first large page, so that a small input touches little
// more than it needs, then a large page at a time.
template <class T, size_t N>
class LargeTable {
 public:
  T& operator[](size_t i) { return items_[i]; }
  const T& operator[](size_t i) const { return items_[i]; }
  T* data() { return items_; }
  const T* data() const { return items_; }

  // Says that items 0..count-1 are about to be written.
  void reach(size_t count) {
    const size_t end = count * sizeof(T);
    if (end <= ready_) return;
    if (ready_ == 0) prepareLargeTable(items_, sizeof items_);
    const size_t step = ready_ < kLargeStep ? kSmallStep : kLargeStep;
    const size_t next = std::min(sizeof items_, (end + step - 1) / step * step);
    faultInForWrite(reinterpret_cast<char*>(items_) + ready_, next - ready_);
    ready_ = next;
  }

 private:
  static constexpr size_t kSmallStep = size_t{64} << 10;
  static constexpr size_t kLargeStep = std::max(kLargeTableAlignment, kSmallStep);

  alignas(kLargeTableAlignment) T items_[N];
  size_t ready_ = 0;  // bytes faulted in
};

}  // namespace qarvel

#endif  // QARVEL_PLATFORM_LARGE_TABLE_H_
