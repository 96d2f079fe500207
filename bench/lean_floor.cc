// The lean floor: the least memory and work that sorting a file this way
// takes. It reads the input once, into a buffer of its size, notes one
// 32-byte entry a data line (where the line lies, and its first bytes) in
// a static table touched only as far as the lines reach, and writes the
// title line and the data lines, in input order, to a new file. Its memory
// is on huge pages, each faulted in with one call, as qarvel's is. The
// benchmark times it beside qarvel and the floor.
//
//   lean_floor INPUT OUTPUT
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

struct Entry {
  uint64_t key[3];
  int32_t offset;
  int32_t length;
};
static_assert(sizeof(Entry) == 32);

constexpr size_t kEntries = 200000;
constexpr size_t kHugePage = size_t{2} << 20;
alignas(kHugePage) Entry table[kEntries];
char out[1 << 18];

// Huge pages, faulted in at once, for `size` bytes at `memory`.
void Populate(void* memory, size_t size) {
  madvise(memory, size, MADV_HUGEPAGE);
  madvise(memory, size, MADV_POPULATE_WRITE);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  int in = open(argv[1], O_RDONLY);
  struct stat st;
  if (in < 0 || fstat(in, &st) != 0 || st.st_size == 0) return 1;
  size_t size = static_cast<size_t>(st.st_size);
  const size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
  void* memory = mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return 1;
  char* data = reinterpret_cast<char*>(
      (reinterpret_cast<uintptr_t>(memory) + kHugePage - 1) / kHugePage * kHugePage);
  Populate(data, rounded);
  for (size_t done = 0; done < size;) {
    ssize_t n = read(in, data + done, size - done);
    if (n <= 0) return 1;
    done += static_cast<size_t>(n);
  }

  const char* title_end = static_cast<const char*>(std::memchr(data, '\n', size));
  size_t title = title_end != nullptr ? static_cast<size_t>(title_end - data) + 1 : size;
  size_t count = 0;
  size_t ready = 0;  // entries faulted in
  for (size_t at = title; at < size && count < kEntries;) {
    if (count == ready) {
      const size_t step = kHugePage / sizeof(Entry);
      Populate(table + ready, (ready + step <= kEntries ? step : kEntries - ready) * sizeof(Entry));
      ready += step;
    }
    const char* lf = static_cast<const char*>(std::memchr(data + at, '\n', size - at));
    size_t end = lf != nullptr ? static_cast<size_t>(lf - data) + 1 : size;
    std::memcpy(table[count].key, data + at, end - at < 24 ? end - at : 24);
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
