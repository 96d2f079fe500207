// Scratch files for tests.
#ifndef QARVEL_TESTING_TEST_FILES_H_
#define QARVEL_TESTING_TEST_FILES_H_

#include <memory>
#include <string>
#include <string_view>

#include "platform/text_input.h"

namespace qarvel::testing {

// A fresh directory, removed with everything in it at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The path of `name` inside the directory.
  std::string Path(std::string_view name) const;

  // Writes `bytes` to `name` and returns its path.
  std::string Write(std::string_view name, std::string_view bytes) const;

  // The whole content of `name`.
  std::string Read(std::string_view name) const;

 private:
  std::string path_;
};

// Writes `bytes` to a file in `dir` and opens it for text-mode reading.
std::unique_ptr<TextInput> OpenText(const TempDir& dir, std::string_view bytes);

}  // namespace qarvel::testing

#endif  // QARVEL_TESTING_TEST_FILES_H_
