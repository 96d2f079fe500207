// Status codes of the run's steps: 0 is success, every failure negative.
// A leaf: every module may include it, and it includes nothing of ours.
#ifndef QARVEL_STATUS_STATUS_H_
#define QARVEL_STATUS_STATUS_H_

#include <cstdint>

namespace qarvel {

enum Status : int32_t {
  SUCCESS = 0,
  ERR_ARGUMENTS = -51,      // fewer than three arguments
  ERR_MEMORY_SETTING = -52, // QARVEL_MEMORY is not a size
  ERR_QUOTING_SETTING = -53,// QARVEL_QUOTING is neither on nor off
  ERR_THREADS_SETTING = -54,// QARVEL_THREADS is not a number of threads
  ERR_INPUT_OPEN = -11,     // the input cannot be opened
  ERR_TITLE_LINE = -12,     // no title line
  ERR_INPUT_ENCODING = -17, // UTF-16 input of an odd number of bytes
  ERR_INPUT_NOT_TEXT = -18, // a workbook or a PDF, not text
  ERR_LOAD_MEMORY = -13,    // no memory for a line and its record
  ERR_READ = -14,           // the input, or a run file, cannot be read
  ERR_OUTPUT_EXISTS = -16,  // something stands at the output path
  ERR_OUTPUT_OPEN = -21,    // the output cannot be created
  ERR_OUTPUT_WRITE = -22,   // writing or closing the output failed
  ERR_RUNS_OPEN = -23,      // the sort's run files cannot be made in their folder
  ERR_KEY_FIELD = -31,      // no title field has the key's name
  ERR_KEY_FORMAT = -32,     // bad type or order letter
  ERR_KEY_COUNT = -33,      // more than 10 keys
  ERR_INTERNAL = -90,       // an unexpected exception: a fault of the tool
};

}  // namespace qarvel

#endif  // QARVEL_STATUS_STATUS_H_
