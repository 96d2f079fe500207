// What an input is by its first bytes: text, or a file that no reading of
// text can make a table of (a workbook, a PDF), which the run refuses
// before it reads a title line.
#ifndef QARVEL_READING_INPUT_KIND_H_
#define QARVEL_READING_INPUT_KIND_H_

#include "platform/platform.h"

namespace qarvel {

enum class InputKind {
  TEXT,      // anything else, however it reads
  WORKBOOK,  // a zip package (.xlsx and the like: PK 03 04) or an OLE2
             // compound file (.xls: D0 CF 11 E0 A1 B1 1A E1)
  PDF,       // starts %PDF-
};

// The kind of `file` by its first bytes: only a whole signature at its
// start makes it other than TEXT. TEXT too where it cannot be read (the
// reading that follows reports that).
InputKind inputKindOf(RawInputFile& file);

}  // namespace qarvel

#endif  // QARVEL_READING_INPUT_KIND_H_
