// The encoding a file's text is read in where a key reads it as text (the
// Japanese order): decided once for the whole file, from what is read of
// it first, so that every record of one file is read alike, whether the
// sort is in memory or in runs.
#ifndef QARVEL_READING_TEXT_ENCODING_H_
#define QARVEL_READING_TEXT_ENCODING_H_

#include <cstddef>

#include "collation/japanese_order.h"
#include "platform/platform.h"
#include "reading/utf16.h"

namespace qarvel {

// The bytes from the first byte of 0x80 or more on that decide between
// UTF-8 and Shift_JIS.
constexpr size_t kEncodingSample = size_t{64} << 10;

// The text encoding of `input`, a file whose bytes are `encoding`'s:
//  - UTF8 for a UTF-16 file, which is read in its UTF-8 form;
//  - UTF8 where the file starts with the UTF-8 mark (EF BB BF);
//  - else by the kEncodingSample bytes from its first byte of 0x80 or
//    more on (the title's or any record's; the data end at the first
//    0x1A): UTF8 where each such byte among them is part of a whole UTF-8
//    character (a character cut by the sample's end aside), else
//    SHIFT_JIS;
//  - SHIFT_JIS for a file of ASCII alone, which reads alike in both, and
//    where the file cannot be read (loading then reports it).
// Reads the file from its start up to the sample's end, at its offsets:
// a reader of the file stays where it stands.
TextEncoding textEncodingOf(RawInputFile& input, Encoding encoding);

}  // namespace qarvel

#endif  // QARVEL_READING_TEXT_ENCODING_H_
