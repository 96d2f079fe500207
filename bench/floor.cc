// The floor: only the work that sorting a file this way cannot avoid. It
// reads the input through a populated map, notes each data line's offset
// and length in a table of the record table's shape (200000 records of 632
// bytes, on huge pages faulted in with one call) and writes the title line
// and the data lines, in input order, to a new file. The benchmark times it
// beside qarvel.
//
//   floor INPUT OUTPUT
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

struct Record {
  int32_t offset;
  int32_t length;
  char rest[624];
};
static_assert(sizeof(Record) == 632);

constexpr size_t kRecords = 200000;
alignas(2 << 20) Record table[kRecords];
char out[1 << 18];

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  int in = open(argv[1], O_RDONLY);
  struct stat st;
  if (in < 0 || fstat(in, &st) != 0 || st.st_size == 0) return 1;
  size_t size = static_cast<size_t>(st.st_size);
  const char* data = static_cast<const char*>(
      mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, in, 0));
  if (data == MAP_FAILED) return 1;
  madvise(table, sizeof table, MADV_HUGEPAGE);
  madvise(table, sizeof table, MADV_POPULATE_WRITE);

  const char* title_end = static_cast<const char*>(std::memchr(data, '\n', size));
  size_t title = title_end != nullptr ? static_cast<size_t>(title_end - data) + 1 : size;
  size_t count = 0;
  for (size_t at = title; at < size && count < kRecords;) {
    const char* lf = static_cast<const char*>(std::memchr(data + at, '\n', size - at));
    size_t end = lf != nullptr ? static_cast<size_t>(lf - data) + 1 : size;
    table[count].offset = static_cast<int32_t>(at);
    table[count].length = static_cast<int32_t>(end - at);
    ++count;
    at = end;
  }

  int fd = open(argv[2], O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return 1;
  std::memcpy(out, data, title < sizeof out ? title : sizeof out);
  size_t used = title < sizeof out ? title : sizeof out;
  for (size_t i = 0; i < count; ++i) {
    size_t n = static_cast<size_t>(table[i].length);
    if (used + n > sizeof out) {
      if (write(fd, out, used) != static_cast<ssize_t>(used)) return 1;
      used = 0;
    }
    std::memcpy(out + used, data + table[i].offset, n);
    used += n;
  }
  if (write(fd, out, used) != static_cast<ssize_t>(used)) return 1;
  return close(fd) == 0 ? 0 : 1;
}
