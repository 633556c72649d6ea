// CPU time of the process, which other jobs on the machine do not inflate the way they inflate
// wall time.
#pragma once

#include <ctime>

namespace torvbench {

inline double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace torvbench
