// A field-access library as another vendor might write VELDRA.DLL from its
// contract alone: TAB-separated fields, C's strtol and strtod, no office
// forms. Built as a VELDRA.DLL of its own, exporting the same ordinals,
// so that qarvel.exe can be run against it. Every call must come from the
// thread that made the first: a call from another ends the process with
// status 77, which the check sees.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#define VELDRA_CALL __stdcall

namespace {

DWORD callingThread = 0;

void checkThread() {
  const DWORD thread = GetCurrentThreadId();
  if (callingThread == 0) callingThread = thread;
  if (thread != callingThread) ExitProcess(77);
}

const char* fieldStart(const char* line, int32_t field) {
  if (field < 1) return nullptr;
  for (int32_t f = 1; f < field; ++f) {
    line = std::strchr(line, '\t');
    if (line == nullptr) return nullptr;
    ++line;
  }
  return line;
}

// The field's text, up to 999 bytes, into `text`.
int32_t copyField(const char* line, char* text, int32_t field) {
  const char* p = fieldStart(line, field);
  size_t n = 0;
  if (p != nullptr) {
    while (n < 999 && p[n] != '\0' && p[n] != '\t') {
      text[n] = p[n];
      ++n;
    }
  }
  text[n] = '\0';
  return p != nullptr ? 0 : -1;
}

}  // namespace

extern "C" {

int32_t VELDRA_CALL FieldCount(const char* line) {
  checkThread();
  int32_t count = 1;
  for (const char* p = line; (p = std::strchr(p, '\t')) != nullptr; ++p) ++count;
  return count;
}

int32_t VELDRA_CALL FieldText(const char* line, char* text, int32_t field) {
  checkThread();
  return copyField(line, text, field);
}

int32_t VELDRA_CALL FieldLong(const char* line, int32_t* value, int32_t field) {
  checkThread();
  char text[1000];
  const int32_t found = copyField(line, text, field);
  const long long read = std::strtoll(text, nullptr, 10);
  *value = read > INT32_MAX ? INT32_MAX : read < INT32_MIN ? INT32_MIN : static_cast<int32_t>(read);
  return found;
}

int32_t VELDRA_CALL FieldDouble(const char* line, double* value, int32_t field) {
  checkThread();
  char text[1000];
  const int32_t found = copyField(line, text, field);
  *value = std::strtod(text, nullptr);
  return found;
}

}  // extern "C"
