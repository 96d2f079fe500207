// The POSIX platform's system calls that its tests replace, to give the
// failures a system seldom gives: a file system without unnamed files, a
// name that cannot be taken away. POSIX only: platform_posix.cc and its
// tests include it.
#ifndef QARVEL_PLATFORM_POSIX_CALLS_H_
#define QARVEL_PLATFORM_POSIX_CALLS_H_

namespace qarvel {

struct PosixCalls {
  // False: the folders have no unnamed files (O_TMPFILE), as on a file
  // system that refuses them.
  bool unnamedFiles = true;
  // Takes the name `path` from its file, as unlink(2): 0, or -1 with errno.
  int (*removeName)(const char* path) = nullptr;  // null: unlink(2)
};

// The calls in use; a test sets them and puts them back.
PosixCalls& posixCalls();

}  // namespace qarvel

#endif  // QARVEL_PLATFORM_POSIX_CALLS_H_
