// Checks that FieldDouble rounds decimal text correctly on the build it
// runs on, over a million numbers of the kinds where a converter that
// rounds twice goes wrong: short mantissas, exponents within +-22, and the
// neighbours of their results.
//
//   rounding_check --write FILE   writes the numbers and the results of the
//                                 C library's strtod (native build only)
//   rounding_check --check FILE   compares FieldDouble with them
//
// The table is made where strtod is known to round correctly (glibc) and
// checked on every target, the 32-bit Windows build under wine included.
// Prints "N passed, M failed" and exits non-zero on a failure.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "fieldaccess/fieldaccess.h"

namespace {

constexpr int kBases = 340000;  // each gives 3 numbers

uint64_t bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// splitmix64: the same numbers on every machine.
uint64_t nextRandom(uint64_t* state) {
  uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int writeTable(const char* path) {
  FILE* out = std::fopen(path, "wb");
  if (out == nullptr) return 2;
  uint64_t state = 20261213;
  for (int i = 0; i < kBases; ++i) {
    // Up to 16 digits, an exponent within +-22, in one of three forms.
    char digits[17];
    int n = 1 + static_cast<int>(nextRandom(&state) % 16);
    for (int d = 0; d < n; ++d) {
      digits[d] = static_cast<char>('0' + nextRandom(&state) % 10);
    }
    digits[n] = '\0';
    if (digits[0] == '0') digits[0] = '1';
    int exponent = static_cast<int>(nextRandom(&state) % 45) - 22;
    char text[64];
    switch (nextRandom(&state) % 3) {
      case 0: std::snprintf(text, sizeof text, "%se%d", digits, exponent); break;
      case 1: std::snprintf(text, sizeof text, "%c.%se%d", digits[0], digits + 1, exponent); break;
      default: std::snprintf(text, sizeof text, "%s", digits); break;
    }
    double value = std::strtod(text, nullptr);
    std::fprintf(out, "%s %016" PRIx64 "\n", text, bits(value));
    // The results on either side, written out in full.
    for (double toward : {INFINITY, -INFINITY}) {
      std::snprintf(text, sizeof text, "%.17g", std::nextafter(value, toward));
      std::fprintf(out, "%s %016" PRIx64 "\n", text, bits(std::strtod(text, nullptr)));
    }
  }
  return std::fclose(out) == 0 ? 0 : 2;
}

int checkTable(const char* path) {
  FILE* in = std::fopen(path, "rb");
  if (in == nullptr) return 2;
  long passed = 0, failed = 0;
  char line[128];
  while (std::fgets(line, sizeof line, in) != nullptr) {
    char* space = std::strchr(line, ' ');
    if (space == nullptr) continue;
    *space = '\0';
    uint64_t expected = std::strtoull(space + 1, nullptr, 16);
    double value = 0;
    FieldDouble(line, &value, 1);
    if (bits(value) == expected) {
      ++passed;
    } else if (++failed <= 10) {
      std::printf("%s: got %016" PRIx64 ", want %016" PRIx64 "\n", line,
                  bits(value), expected);
    }
  }
  std::fclose(in);
  std::printf("%ld passed, %ld failed\n", passed, failed);
  return failed == 0 && passed >= 3L * kBases ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write") == 0) return writeTable(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return checkTable(argv[2]);
  std::fprintf(stderr, "usage: rounding_check --write FILE | --check FILE\n");
  return 2;
}
