// UTF-8, as the tool reads it in paths and message texts.
#ifndef QARVEL_PLATFORM_UTF8_H_
#define QARVEL_PLATFORM_UTF8_H_

#include <cstddef>

namespace qarvel {

// The length of the UTF-8 sequence whose first byte is `lead`: 1 to 4, or 0
// for a byte that starts none (a continuation byte 80 to BF, C0 and C1,
// which only overlong forms start, and F5 to FF, beyond U+10FFFF).
constexpr size_t utf8SequenceLength(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
}

}  // namespace qarvel

#endif  // QARVEL_PLATFORM_UTF8_H_
