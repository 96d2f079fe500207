#include "collation/japanese_order.h"

#include <cstring>
#include <vector>

namespace qarvel {

// For now the text's own bytes: the order of an `s` key.
size_t japaneseSortKey(std::string_view text, TextEncoding, unsigned char* out) {
  size_t n = 0;
  for (unsigned char c : text) {
    if (c == '\0') break;
    out[n++] = c;
  }
  out[n++] = '\0';
  return n;
}

int compareJapanese(std::string_view a, std::string_view b, TextEncoding encoding) {
  std::vector<unsigned char> x(japaneseSortKeyBound(a.size()));
  std::vector<unsigned char> y(japaneseSortKeyBound(b.size()));
  japaneseSortKey(a, encoding, x.data());
  japaneseSortKey(b, encoding, y.data());
  const int result = std::strcmp(reinterpret_cast<const char*>(x.data()),
                                 reinterpret_cast<const char*>(y.data()));
  return (result > 0) - (result < 0);
}

}  // namespace qarvel
