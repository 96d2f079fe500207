// A stable merge sort that stays in bounds whatever its comparison says.
#ifndef QARVEL_ORDER_MERGE_SORT_H_
#define QARVEL_ORDER_MERGE_SORT_H_

#include <algorithm>
#include <cstddef>

namespace qarvel {

// Sorts items[0..count-1] by `compare(a, b)`, which is negative when a goes
// before b. Equal items keep their order. `scratch` has room for `count`
// items. Every index it touches is below `count` by construction, so an
// inconsistent comparison only leaves the order unspecified; it still
// performs O(count log count) comparisons.
template <typename T, typename Compare>
void MergeSort(T* items, T* scratch, size_t count, Compare compare) {
  constexpr size_t kRun = 16;
  // Short runs by insertion; the inner loop is bounded by the run's start.
  for (size_t start = 0; start < count; start += kRun) {
    size_t end = std::min(start + kRun, count);
    for (size_t i = start + 1; i < end; ++i) {
      T item = items[i];
      size_t j = i;
      while (j > start && compare(item, items[j - 1]) < 0) {
        items[j] = items[j - 1];
        --j;
      }
      items[j] = item;
    }
  }
  // Then merge runs of doubling width, back and forth between the arrays.
  T* from = items;
  T* to = scratch;
  for (size_t width = kRun; width < count; width *= 2) {
    for (size_t left = 0; left < count; left += 2 * width) {
      size_t middle = std::min(left + width, count);
      size_t right_end = std::min(left + 2 * width, count);
      size_t i = left, j = middle, out = left;
      while (i < middle && j < right_end) {
        to[out++] = compare(from[j], from[i]) < 0 ? from[j++] : from[i++];
      }
      while (i < middle) to[out++] = from[i++];
      while (j < right_end) to[out++] = from[j++];
    }
    std::swap(from, to);
  }
  if (from != items) std::copy(from, from + count, items);
}

}  // namespace qarvel

#endif  // QARVEL_ORDER_MERGE_SORT_H_
