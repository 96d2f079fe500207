// The lean floor: the least memory and work that sorting a file this way
// takes. It reads the input once, into a buffer of its size, notes one
// 32-byte entry a data line (where the line lies, and its first bytes) in
// a static table touched only as far as the lines reach, and writes the
// title line and the data lines, in input order, to a new file. Its memory
// is on huge pages, each faulted in with one call, as qarvel's is. The
// benchmark times it beside qarvel and the floor.
//
//   lean_floor INPUT OUTPUT
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "floor_lines.h"

namespace {

struct Entry {
  uint64_t key[3];
  int32_t offset;
  int32_t length;
};
static_assert(sizeof(Entry) == 32);

constexpr size_t kEntries = 200000;
constexpr size_t kHugePage = size_t{2} << 20;
alignas(kHugePage) Entry table[kEntries];

// Huge pages, faulted in at once, for `size` bytes at `memory`.
void populate(void* memory, size_t size) {
  madvise(memory, size, MADV_HUGEPAGE);
  madvise(memory, size, MADV_POPULATE_WRITE);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  size_t size;
  const int in = openInput(argv[1], &size);
  if (in < 0) return 1;
  const size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
  void* memory = mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return 1;
  char* data = reinterpret_cast<char*>(
      (reinterpret_cast<uintptr_t>(memory) + kHugePage - 1) / kHugePage * kHugePage);
  populate(data, rounded);
  for (size_t done = 0; done < size;) {
    ssize_t n = read(in, data + done, size - done);
    if (n <= 0) return 1;
    done += static_cast<size_t>(n);
  }

  size_t ready = 0;  // entries faulted in
  const size_t count = findLines(data, size, kEntries, [&](size_t i, size_t at, size_t end) {
    if (i == ready) {
      const size_t step = kHugePage / sizeof(Entry);
      populate(table + ready, (ready + step <= kEntries ? step : kEntries - ready) * sizeof(Entry));
      ready += step;
    }
    std::memcpy(table[i].key, data + at, end - at < 24 ? end - at : 24);
    table[i].offset = static_cast<int32_t>(at);
    table[i].length = static_cast<int32_t>(end - at);
  });
  return writeLines(argv[2], data, size, table, count) ? 0 : 1;
}
