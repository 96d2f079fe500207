// What both floor programs do alike: open the input, find the data lines
// of an input held in memory, and write the title line and the data lines
// to a new file.
#ifndef QARVEL_BENCH_FLOOR_LINES_H_
#define QARVEL_BENCH_FLOOR_LINES_H_

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// Opens `path` for reading and stores its size in `size`. The descriptor,
// or -1 when it cannot be opened or is empty.
inline int openInput(const char* path, size_t* size) {
  const int fd = open(path, O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || st.st_size == 0) return -1;
  *size = static_cast<size_t>(st.st_size);
  return fd;
}

// The size of the title line, its LF included, of data[0..size-1].
inline size_t titleSize(const char* data, size_t size) {
  const char* end = static_cast<const char*>(std::memchr(data, '\n', size));
  return end != nullptr ? static_cast<size_t>(end - data) + 1 : size;
}

// Calls note(i, at, end) for data line i, which takes data[at..end-1], for
// at most `most` lines after the title; returns how many it called it for.
template <class Note>
size_t findLines(const char* data, size_t size, size_t most, Note note) {
  size_t count = 0;
  for (size_t at = titleSize(data, size); at < size && count < most; ++count) {
    const char* lf = static_cast<const char*>(std::memchr(data + at, '\n', size - at));
    const size_t end = lf != nullptr ? static_cast<size_t>(lf - data) + 1 : size;
    note(count, at, end);
    at = end;
  }
  return count;
}

// Creates `path` (it must not exist) and writes the title line of `data`,
// then the lines of lines[0..count-1] (each with an `offset` and a
// `length`) in turn. False on any failure.
template <class Line>
bool writeLines(const char* path, const char* data, size_t size, const Line* lines,
                size_t count) {
  static char out[1 << 18];
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return false;
  const size_t title = titleSize(data, size);
  size_t used = title < sizeof out ? title : sizeof out;
  std::memcpy(out, data, used);
  for (size_t i = 0; i < count; ++i) {
    const size_t n = static_cast<size_t>(lines[i].length);
    if (used + n > sizeof out) {
      if (write(fd, out, used) != static_cast<ssize_t>(used)) return false;
      used = 0;
    }
    std::memcpy(out + used, data + lines[i].offset, n);
    used += n;
  }
  if (write(fd, out, used) != static_cast<ssize_t>(used)) return false;
  return close(fd) == 0;
}

#endif  // QARVEL_BENCH_FLOOR_LINES_H_
