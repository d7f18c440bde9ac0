/*
 * Sums the user and system CPU time of the whole process reported by getrusage, turning each
 * seconds-and-microseconds pair into seconds.
 */
#include "tools/bench-common/ProcessCpuSeconds.h"

#include <sys/resource.h>

namespace orvane::bench
{

double processCpuSeconds()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return (double)t.tv_sec + (double)t.tv_usec * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

} // namespace orvane::bench
