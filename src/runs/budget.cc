/*
 * Turns a size written as text, or the platform's memory figures, into the bytes a run may use.
 * memoryBudget reads a given setting with parseMemorySize and falls back on defaultBudget without
 * one. Either way a budget it takes is at least kMinimumBudget.
 */
#include "runs/budget.h"

#include <algorithm>

#include "output/write_behind.h"
#include "records/keyed_lines.h"

namespace qarvel {

bool parseMemorySize(std::string_view text, uint64_t* bytes) {
  size_t i = 0;
  uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    // Checked before multiplying, so value * 10 + digit cannot wrap: after 1844674407370955161 a 5
    // still fits, a 6 is refused.
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  if (i == 0) return false;
  std::string_view unit = text.substr(i);
  int shift = 0;
  if (!unit.empty()) {
    switch (unit[0] | 0x20) {
      case 'k': shift = 10; break;
      case 'm': shift = 20; break;
      case 'g': shift = 30; break;
      case 't': shift = 40; break;
      default: return false;
    }
    unit.remove_prefix(1);
    // The i goes only when one more character follows: 4GiB is read, 2Gi keeps its i and is
    // refused.
    if (unit.size() == 2 && (unit[0] | 0x20) == 'i') unit.remove_prefix(1);
    if (unit.size() == 1 && (unit[0] | 0x20) == 'b') unit.remove_prefix(1);
    if (!unit.empty()) return false;
  }
  // With T the bound is 2^24 - 1, so 16777216T, which is 2^64, is refused before the shift loses
  // its top bit.
  if (value > (UINT64_MAX >> shift)) return false;
  *bytes = value << shift;
  return true;
}

uint64_t threadRoom() {
  return kThreadStackSize + batchesRoom() + kThreadStackSize + 2 * WriteBehind::kBufferSize;
}

uint64_t defaultBudget(const MemoryFacts& facts) {
  uint64_t budget = UINT64_MAX;
  if (facts.availablePhysical != 0) budget = facts.availablePhysical;
  if (facts.groupRoom != 0) budget = std::min(budget, facts.groupRoom);
  if (facts.totalPhysical != 0) budget = std::min(budget, facts.totalPhysical / 4 * 3);
  if (facts.addressSpaceRoom != 0) {
    // Subtracting no more than the room itself gives 0, not a wrapped number, where the threads
    // need more.
    const uint64_t room = facts.addressSpaceRoom - std::min(facts.addressSpaceRoom, threadRoom());
    budget = std::min(budget, room / 2);
  }
  return std::max(budget, kMinimumBudget);
}

BudgetSetting memoryBudget(const std::optional<std::string>& setting, const MemoryFacts& facts,
                           uint64_t* budget) {
  if (!setting) {
    *budget = defaultBudget(facts);
    return BudgetSetting::TAKEN;
  }
  uint64_t size;
  if (!parseMemorySize(*setting, &size)) return BudgetSetting::NOT_A_SIZE;
  if (size == 0) return BudgetSetting::ZERO;
  if (facts.totalPhysical != 0 && size > facts.totalPhysical) return BudgetSetting::ABOVE_MEMORY;
  *budget = std::max(size, kMinimumBudget);
  return BudgetSetting::TAKEN;
}

}  // namespace qarvel
