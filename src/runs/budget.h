// How much memory a run may take: the budget that decides between sorting
// in memory and sorting in runs, and sizes the runs' buffers.
#ifndef QARVEL_RUNS_BUDGET_H_
#define QARVEL_RUNS_BUDGET_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace qarvel {

// The smallest budget: less is taken as this much.
constexpr uint64_t kMinimumBudget = uint64_t{256} << 10;

// Reads a size as QARVEL_MEMORY gives it: a whole number of bytes, or with
// K, M, G or T after it (in either case, a B or iB after that allowed) for
// KiB, MiB, GiB or TiB: "256M", "2G", "1536k", "4GiB". False for anything
// else, or a size past 2^64 - 1.
bool parseMemorySize(std::string_view text, uint64_t* bytes);

// The address space the run takes beside the budget while it loads: a
// second thread's stack and the batches on their way between the two,
// and a third thread's stack and buffers, which write a run behind the
// sorting of its chunk.
uint64_t threadRoom();

// The default budget: the physical memory free now, at most three
// quarters of all of it, at most what the control groups leave, and at
// most half the room left in the process's
// address space once the threads have theirs (one large block must fit
// among others); a figure the platform cannot tell (0) sets no bound;
// never below kMinimumBudget.
uint64_t defaultBudget(const MemoryFacts& facts);

// What becomes of a QARVEL_MEMORY setting.
enum class BudgetSetting {
  TAKEN,         // the budget is set
  NOT_A_SIZE,    // the value is no size parseMemorySize reads
  ZERO,          // 0 bytes, which no run can sort in
  ABOVE_MEMORY,  // more than the machine's physical memory
};

// The budget of the run: `setting` (QARVEL_MEMORY's value) where given,
// at least kMinimumBudget, else the default for `facts`. A setting of 0,
// or above the machine's physical memory where `facts` tells it, is
// refused: a larger budget would only make the system swap, or end the
// run when the memory is touched. Sets `*budget` only when TAKEN.
BudgetSetting memoryBudget(const std::optional<std::string>& setting, const MemoryFacts& facts,
                           uint64_t* budget);

}  // namespace qarvel

#endif  // QARVEL_RUNS_BUDGET_H_
