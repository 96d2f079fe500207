/*
 * Gives a test its own directory to write, read and list files in, and opens text written there as
 * an input. The directory lives as long as its TempDir, so one passed to openText should outlive
 * the text opened from it. Failures to make the directory or write a file throw, while a failed
 * open gives null.
 */
#include "testing/test_files.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qarvel::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  fs::path base = fs::temp_directory_path();
  for (int attempt = 0;; ++attempt) {
    fs::path candidate =
        base / ("qarvel-test-" + std::to_string(std::rand()) + "-" +
                std::to_string(counter++));
    // False means the name is already taken, perhaps by another process whose unseeded rand gave
    // the same number; the next try draws a new name. Other errors throw at once.
    if (fs::create_directory(candidate)) {
      path_ = candidate.string();
      return;
    }
    if (attempt > 100) throw std::runtime_error("no temporary directory");
  }
}

TempDir::~TempDir() {
  // With an error_code, remove_all reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string TempDir::path(std::string_view name) const {
  return (fs::path(path_) / name).string();
}

std::string TempDir::write(std::string_view name,
                           std::string_view bytes) const {
  std::string file = path(name);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file);
  return file;
}

std::string TempDir::read(std::string_view name) const {
  std::ifstream in(path(name), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> TempDir::list() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

std::unique_ptr<OpenedText> openText(const TempDir& dir,
                                     std::string_view bytes) {
  // Numbers the files input0.txt, input1.txt and so on, so a later call does not truncate a file
  // that an earlier text still reads.
  static int serial = 0;
  auto text = std::make_unique<OpenedText>();
  if (!text->open(dir.write("input" + std::to_string(serial++) + ".txt", bytes))) {
    return nullptr;
  }
  return text;
}

}  // namespace qarvel::testing
