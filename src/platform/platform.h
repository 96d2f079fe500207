// What the platform supplies, behind one interface: files read at an
// offset, the existence test, exclusive creation of the output, memory
// hints and facts, scratch files, standard output and error, and the
// environment. One POSIX (platform_posix.cc) and one Win32
// (platform_win32.cc) implementation; nothing above this header knows
// which.
//
// A new platform provides, in one file of its own:
//  - prepareProcess, processArguments, standardOutputForm,
//    standardErrorForm, pathForMessage, inputTextForMessage, userLanguage;
//    each failing file call notes its failure by noteSystemFailure;
//  - ScopedHandle::close, for the handles of its own open calls, and its
//    own notion of a valid handle: only those reach ScopedHandle::reset;
//  - InputFile::open, readAt and size: a regular file only, read at 64-bit
//    offsets;
//  - TemporaryFile::create, append, readAt and size: a scratch file that
//    nothing can leave behind, whatever ends the process;
//  - folderOf, pathExists;
//  - NewFile::create, write, place and discard, which never replace what
//    stands at the path and leave no partial file there, however the run
//    ends;
//  - allocateBuffer, freeBuffer;
//  - memoryFacts: the machine's memory and the process's address space;
//  - readStandardInputLine, writeStandardOutput, standardErrorIsTerminal,
//    writeStandardError, environmentVariable.
// What needs no system call is shared by all: the hidden files' new names
// (new_name.h), the rules of Windows text and paths (windows_rules.h),
// the run's second threads and each thread's last failure (thread.cc, on
// the C++ library's threads) and the maker of scratch files
// (scratch_files.cc).
//
// Memory: allocateBuffer is the one large allocation, as large as a file.
// Beside it the functions that take or give paths and texts hold them in
// strings on the heap (processArguments, pathForMessage, standardOutputForm
// and standardErrorForm on POSIX, folderOf, the names NewFile and TemporaryFile make, the value
// of environmentVariable, and on Windows every path as UTF-16 and the
// console's text), as much as those texts' length.
#ifndef QARVEL_PLATFORM_PLATFORM_H_
#define QARVEL_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "status/status.h"

namespace qarvel {

// Sets up the process before anything else runs: a write to a closed pipe
// or past a file-size limit then fails with an error the tool reports,
// instead of ending the process.
void prepareProcess();

// One argument of the command line, in the forms the tool uses.
struct Argument {
  // As a path, for the functions of this header: the bytes as given on
  // POSIX; UTF-8 on Windows, every character as typed.
  std::string path;
  // As bytes to compare with the input's: the bytes as given on POSIX; on
  // Windows the system code page's bytes, with no character replaced by a
  // look-alike, or the UTF-8 form where the code page lacks a character.
  std::string text;
  // The same argument in other bytes, to compare when `text` matches
  // nothing: on Windows its UTF-8 form where that differs from `text`.
  std::optional<std::string> otherText;
};

// The arguments after the program name: `argv` as given on POSIX; on
// Windows those of the Unicode command line, split by the C runtime's
// rules, with no wildcard expanded.
std::vector<Argument> processArguments(int argc, char** argv);

// One line of standard input, read up to its line end (which it does not
// hold), as an argument of the command line would be in each form, so
// that a key typed there reaches the key's rules as one given there does.
// POSIX: the bytes up to LF, a CR dropped. Windows: from a console, the
// characters typed; from a pipe or a file, the bytes up to LF (a CR
// dropped), read in the system code page. None at the end of the input
// (or where it cannot be read) with nothing read.
std::optional<Argument> readStandardInputLine();

// The form in which standard output takes the tool's texts: UTF8 where it
// is a terminal that shows UTF-8 (POSIX: a terminal, with a locale whose
// character set is UTF-8; Windows: a console, which is written characters,
// whatever its code page); SHIFT_JIS, the bytes as they are, elsewhere.
enum class TextForm { SHIFT_JIS, UTF8 };
TextForm standardOutputForm();

// The same for standard error, where the progress line goes.
TextForm standardErrorForm();

// A path as a message in `form` shows it: as given on POSIX; on Windows,
// in SHIFT_JIS form, in the system code page with ? for a character that
// the code page lacks, and in UTF8 form as typed.
std::string pathForMessage(const char* path, TextForm form);

// Text read from the input (a field name of the title line) as a message
// in `form` shows it. SHIFT_JIS: the bytes as they are, but on Windows a
// text that is UTF-8 (and not ASCII alone) in the system code page, with ?
// for a character that the code page lacks. UTF8: a text that is UTF-8 as
// it is; any other, on Windows, read in the system code page; on POSIX
// each byte that starts no UTF-8 character shown as ?.
std::string inputTextForMessage(std::string_view text, TextForm form);

// The language the user reads, for the explaining lines of the messages:
// POSIX: the first of LC_ALL, LC_MESSAGES and LANG that is set and not
// empty; ENGLISH where that names a language other than Japanese ("en_US",
// "de_DE.UTF-8"), JAPANESE where it is Japanese ("ja_JP.UTF-8"), "C" or
// "POSIX", or none is set. Windows: the user's interface language,
// JAPANESE where it is Japanese, else ENGLISH.
enum class Language { JAPANESE, ENGLISH };
Language userLanguage();

// Why a call of this header failed, as the system told it: the kind the
// tool explains in its own words, and the system's own code (errno on
// POSIX, GetLastError on Windows; 0 where the failure is the tool's rule,
// as for NOT_A_FILE).
struct SystemFailure {
  enum class Kind {
    NONE,           // no call has failed
    NOT_FOUND,      // the file or its folder does not exist
    NOT_A_FILE,     // a folder, pipe, terminal or device, not a file
    ACCESS_DENIED,  // no permission
    IN_USE,         // another program holds the file
    DISK_FULL,      // no room left on the disk, or the user's quota used up
    TOO_LARGE,      // past a file-size limit
    READ_ONLY,      // the file system or medium takes no writes
    PATH_TAKEN,     // something appeared at the output path meanwhile
    NO_MEMORY,      // the system had no memory for the call
    BAD_NAME,       // the path is no name the system takes
    OTHER,          // anything else: the code tells
  };
  Kind kind = Kind::NONE;
  uint32_t code = 0;
};

// The failure of the call of this header that failed last on the calling
// thread: InputFile::open and readAt, TemporaryFile's and NewFile's
// create, append, write and place. Failures a call gets past itself (a
// file system without unnamed files) are not noted. Each thread has its
// own, so that what one thread reports is never another's failure.
SystemFailure lastSystemFailure();

// Makes `failure` the calling thread's last: the platform's calls note
// theirs so, and a step hands the failure of a call on its second thread
// to the thread that reports it.
void noteSystemFailure(SystemFailure failure);

// An open file of the platform (a descriptor, a handle) that closes itself.
// It knows no "no handle" value of its own: what is a valid handle is the
// platform's business, and only a valid one is ever given to reset.
class ScopedHandle {
 public:
  ScopedHandle() = default;
  ~ScopedHandle() { close(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;

  // The handle held; meaningful only while isOpen().
  intptr_t get() const { return handle_; }
  bool isOpen() const { return open_; }

  // Closes what it holds, if anything, and takes `handle`, an open file.
  void reset(intptr_t handle) {
    close();
    handle_ = handle;
    open_ = true;
  }

  // Closes what it holds. False when closing reports a failure; true when
  // it held nothing.
  bool close();

 private:
  intptr_t handle_ = 0;
  bool open_ = false;
};

// Bytes that can be read at any offset.
class RawInputFile {
 public:
  virtual ~RawInputFile() = default;

  // Reads up to `n` bytes from `offset` into `buffer`. Returns the number
  // read, which is less than `n` only at the end of the file, or -1 on a
  // read error.
  virtual int64_t readAt(uint64_t offset, char* buffer, size_t n) = 0;

  // The size of the file now, or -1 when it cannot be told.
  virtual int64_t size() = 0;

  // The bytes from `offset` to the end of the file, where they are
  // already in memory, to be read in place of readAt's; none, unless the
  // file keeps a copy.
  virtual std::string_view held(uint64_t /*offset*/) const { return {}; }
};

// A regular file of the file system, open for reading.
class InputFile final : public RawInputFile {
 public:
  InputFile() = default;
  ~InputFile() override = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens `path`. False when it cannot be opened or is not a regular file
  // (a directory, pipe, FIFO, terminal or device); a FIFO without a writer
  // is refused at once, not waited for.
  bool open(const char* path);

  // Closes the file, if open.
  void close() { handle_.close(); }

  int64_t readAt(uint64_t offset, char* buffer, size_t n) override;
  int64_t size() override;

 private:
  ScopedHandle handle_;
};

// A scratch file, for data the run writes and reads back (sorted runs). It
// has no name that anything can see or keep: however the process ends,
// nothing of it is left in its folder. On POSIX it is an unnamed file
// (O_TMPFILE), or where the file system has none a hidden file unlinked at
// once after it is made (only a process killed in between leaves it); a
// name that cannot be taken away while the file is open is taken once it
// is closed, and the creation fails; where not even then, the creation
// fails with that failure noted, the empty file the one thing left. On
// Windows a hidden, temporary file that is deleted when its handle closes.
// Offsets are 64-bit on every platform.
//
// ScratchFile is what the runs see of it, so that tests can put a file in
// its place that fails where they want (ScratchFiles makes them).
class ScratchFile : public RawInputFile {
 public:
  // Makes a new, empty scratch file in `folder` (as folderOf gives it),
  // closing any it had. False when the folder refuses it (missing, not a
  // folder, not writable).
  virtual bool create(const char* folder) = 0;

  // Writes all `n` bytes after those appended before. False on any
  // failure (disk full, size limit, I/O); the file's content from there on
  // is then undefined.
  virtual bool append(const char* data, size_t n) = 0;

  // The number of bytes appended so far.
  virtual uint64_t appended() const = 0;
};

class TemporaryFile final : public ScratchFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile() override = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool create(const char* folder) override;
  bool append(const char* data, size_t n) override;
  uint64_t appended() const override { return appended_; }

  // Closes the file, if open; nothing of it is left.
  void close() {
    handle_.close();
    appended_ = 0;
  }

  int64_t readAt(uint64_t offset, char* buffer, size_t n) override;
  int64_t size() override;

 private:
  ScopedHandle handle_;
  uint64_t appended_ = 0;
};

// Makes the scratch files of a sort: TemporaryFile here, and in tests
// files that fail on purpose.
class ScratchFiles {
 public:
  virtual ~ScratchFiles() = default;
  // A new scratch file, not yet created; null where the memory for it
  // cannot be had.
  virtual std::unique_ptr<ScratchFile> make();
};

// The platform's: TemporaryFile.
ScratchFiles& temporaryFiles();

// The folder that `path` names its file in, as the functions of this
// header take it: "." for a bare name on POSIX; on Windows the full path
// of the folder. Empty when `path` names no file of its own.
std::string folderOf(const char* path);

// True when the platform's attribute query for `path` succeeds, whatever
// the path names (a file, a directory, a dangling symbolic link). A failing
// query counts as absent.
bool pathExists(const char* path);

// Where the output goes.
class OutputFile {
 public:
  virtual ~OutputFile() = default;

  // Writes all `n` bytes. False on any failure (disk full, size limit, I/O).
  virtual bool write(const char* data, size_t n) = 0;
};

// The output file. It is written where nobody sees it and appears at its
// path only once it is whole, in one step that never replaces anything: a
// run that ends early, however it ends, leaves nothing at the path. Nor
// anything else, but for a hidden file of a killed run in these cases: on
// POSIX the file has no name until it is placed, or a hidden one where the
// file system has no unnamed files (which a killed run leaves); on Windows
// it has a hidden name and is delete-pending until it is placed (a run
// killed in the moment of placing, or on a file system that refuses
// delete-pending files, leaves it).
class NewFile final : public OutputFile {
 public:
  NewFile() = default;
  ~NewFile() override { discard(); }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Makes a new, empty file in the folder of `path`, not yet at `path`.
  // False when the folder refuses it (missing, not writable) or `path` can
  // name no file of its own.
  bool create(const char* path);

  bool write(const char* data, size_t n) override;

  enum class Placing { PLACED, WRITE_FAILED, PATH_TAKEN };

  // Closes the file and puts it at its path. WRITE_FAILED when closing it
  // fails,
  // PATH_TAKEN when something stands at the path by now (it is left as
  // it is) or the file cannot be put there. Any result but PLACED leaves
  // nothing behind.
  Placing place();

  // Throws the file away, if one is open; nothing is left of it.
  void discard();

 private:
  ScopedHandle handle_;
  std::string path_;       // where the file goes
  std::string temporary_;  // its name until then; empty when it has none
};

// Memory for a buffer as large as a file, or null when it cannot be had.
// Its content is undefined. freeBuffer gives it back.
char* allocateBuffer(size_t size);
void freeBuffer(char* buffer, size_t size);

// What the machine and the process have of memory, in bytes, as the
// platform tells them now; 0 where it cannot tell.
struct MemoryFacts {
  // The machine's physical memory.
  uint64_t totalPhysical = 0;
  // What of it can be had now without swapping (POSIX: MemAvailable of
  // /proc/meminfo, else the free pages; Windows: the available physical
  // memory).
  uint64_t availablePhysical = 0;
  // The address space the process can still take. POSIX: the room below
  // RLIMIT_AS (by the process's size now) and RLIMIT_DATA (by its data
  // now), the smaller, or without either limit what the architecture's
  // user address space leaves (128 TiB on x86-64); Windows: the unreserved
  // part of the process's address space (2 GiB at most for 32 bits, 4 GiB
  // on a 64-bit system when large addresses are allowed).
  uint64_t addressSpaceRoom = 0;
  // What the limits of the process's control groups let it take beyond
  // what their processes hold now, the smallest (POSIX on Linux: cgroup
  // v2 and v1, control_groups.h; 1 where a group is at its limit); 0 where
  // no such limit applies or the platform has none.
  uint64_t groupRoom = 0;
};
MemoryFacts memoryFacts();

// Writes the bytes to standard output as they are, no byte added or
// translated; where standardOutputForm() is UTF8 on Windows, they are
// UTF-8 and reach the console as characters. A failure is ignored: the
// run's status stands.
void writeStandardOutput(const char* data, size_t n);

// True when standard error is a terminal (POSIX) or a console (Windows),
// where a progress line that rewrites itself can be shown.
bool standardErrorIsTerminal();

// Writes `text`, in standardErrorForm(), to standard error: the bytes as
// they are, but on a Windows console (UTF8) as characters, whatever its
// code page. A failure is ignored.
void writeStandardError(std::string_view text);

// The value of the environment variable `name`, or none when it is not
// set: the bytes as they are on POSIX; on Windows the variable of the
// Unicode environment, as UTF-8.
std::optional<std::string> environmentVariable(const char* name);

// Runs `body` here and returns its status, so that no exception leaves a
// step's part while another thread waits on it: a shortage of memory in
// it (std::bad_alloc) becomes ERR_LOAD_MEMORY, any other exception (the
// steps throw none of their own) ERR_INTERNAL.
Status runCatching(const std::function<Status()>& body);

// The status of the exception being handled (called in a catch block):
// ERR_LOAD_MEMORY for std::bad_alloc, else ERR_INTERNAL. Where it is a
// std::exception, `*what` (if given) takes its what().
Status statusOfException(std::string* what = nullptr);

// Holds the run to its own thread from now on, where `held`: Thread::start
// then starts none. Called at the start (QARVEL_THREADS=1), and by tests.
void holdToOneThread(bool held);

// False where Thread::start would start nothing for certain: the run is
// held to one thread, or the machine has one core. A step asks before
// work that only a second thread needs.
bool mayStartThreads();

// The stack a second thread has (POSIX sets it for every thread but the
// first; Windows gives each the program's default).
constexpr size_t kThreadStackSize = size_t{1} << 20;

// A second thread for a part of a step. Its body returns a status, and
// nothing it throws leaves it (runCatching). The one way the run starts
// a thread.
class Thread {
 public:
  Thread() = default;
  // Waits for the body, if it was started and not waited for: a step
  // that ends early never leaves its thread running.
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts `body` on a new thread. False, with nothing started, where the
  // run is held to one thread, the machine has one core, or no thread (or
  // memory for one) can be had: the caller then does the work itself.
  bool start(std::function<Status()> body);

  // True from a start that succeeded until join.
  bool running() const { return thread_.joinable(); }

  // Waits for the body to end and returns its status; SUCCESS where none
  // was started.
  Status join();

 private:
  std::thread thread_;
  Status status_ = SUCCESS;  // the body's, written by its thread before it ends
};

}  // namespace qarvel

#endif  // QARVEL_PLATFORM_PLATFORM_H_
