// Scratch files for tests.
#ifndef QARVEL_TESTING_TEST_FILES_H_
#define QARVEL_TESTING_TEST_FILES_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "reading/text_input.h"
#include "testing/reading_model.h"

namespace qarvel::testing {

// A fresh directory, removed with everything in it at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The path of `name` inside the directory.
  std::string path(std::string_view name) const;

  // Writes `bytes` to `name` and returns its path.
  std::string write(std::string_view name, std::string_view bytes) const;

  // The whole content of `name`.
  std::string read(std::string_view name) const;

  // The names in the directory, hidden ones included, in byte order.
  std::vector<std::string> list() const;

 private:
  std::string path_;
};

// A file of the file system, open for reading front to back (as a
// TextInput) and at any offset (file()).
class FileHolder {
 protected:
  InputFile inputFile_;
};
class OpenedText : private FileHolder, public TextInput {
 public:
  OpenedText() : TextInput(inputFile_) {}
  InputFile& file() { return inputFile_; }
  bool open(const std::string& path) { return inputFile_.open(path.c_str()); }
};

// Writes `bytes` to a new file in `dir` and opens it; null when it cannot
// be opened.
std::unique_ptr<OpenedText> openText(const TempDir& dir, std::string_view bytes);

}  // namespace qarvel::testing

#endif  // QARVEL_TESTING_TEST_FILES_H_
