// A progress that shows nothing, for the steps that take one in tests.
#ifndef QARVEL_TESTING_QUIET_PROGRESS_H_
#define QARVEL_TESTING_QUIET_PROGRESS_H_

#include "progress/progress.h"

namespace qarvel::testing {

inline Progress quiet;

}  // namespace qarvel::testing

#endif  // QARVEL_TESTING_QUIET_PROGRESS_H_
