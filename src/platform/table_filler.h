// Faulting in a large static table ahead of the writes that fill it.
#ifndef QARVEL_PLATFORM_TABLE_FILLER_H_
#define QARVEL_PLATFORM_TABLE_FILLER_H_

#include <algorithm>
#include <cstddef>

#include "platform/platform.h"

namespace qarvel {

// For a zero-filled static table written front to back: faults its memory
// in a step at a time, ahead of the writes, each step as large as all the
// steps before it (2 MiB at least). A small input so touches little of the
// table, and a large one takes few calls.
class TableFiller {
 public:
  TableFiller(void* base, size_t size)
      : base_(static_cast<char*>(base)), size_(size) {
    PrepareLargeTable(base, size);
  }

  // Says that the table's bytes before `end` are about to be written.
  void Reach(size_t end) {
    if (end <= ready_) return;
    size_t next = std::min(size_, std::max(end, ready_ + std::max(ready_, kFirstStep)));
    FaultInForWrite(base_ + ready_, next - ready_);
    ready_ = next;
  }

 private:
  static constexpr size_t kFirstStep = size_t{2} << 20;

  char* base_;
  size_t size_;
  size_t ready_ = 0;  // bytes faulted in
};

}  // namespace qarvel

#endif  // QARVEL_PLATFORM_TABLE_FILLER_H_
