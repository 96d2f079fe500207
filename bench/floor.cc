// The floor: only the work that sorting a file this way cannot avoid. It
// reads the input through a populated map, notes each data line's offset
// and length in a table of 200000 records of 632 bytes (a record with a
// slot for every key of every type), on huge pages faulted in with one
// call, and writes the title line
// and the data lines, in input order, to a new file. The benchmark times it
// beside qarvel.
//
//   floor INPUT OUTPUT
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "floor_lines.h"

namespace {

struct Record {
  int32_t offset;
  int32_t length;
  char rest[624];
};
static_assert(sizeof(Record) == 632);

constexpr size_t kRecords = 200000;
alignas(2 << 20) Record table[kRecords];

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  size_t size;
  const int in = openInput(argv[1], &size);
  if (in < 0) return 1;
  const char* data = static_cast<const char*>(
      mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, in, 0));
  if (data == MAP_FAILED) return 1;
  madvise(table, sizeof table, MADV_HUGEPAGE);
  madvise(table, sizeof table, MADV_POPULATE_WRITE);

  const size_t count = findLines(data, size, kRecords, [](size_t i, size_t at, size_t end) {
    table[i].offset = static_cast<int32_t>(at);
    table[i].length = static_cast<int32_t>(end - at);
  });
  return writeLines(argv[2], data, size, table, count) ? 0 : 1;
}
