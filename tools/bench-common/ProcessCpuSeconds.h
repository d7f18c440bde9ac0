#pragma once

namespace orvane::bench
{

/** The CPU time, user and system, of every thread of this process so far, in seconds
    (getrusage RUSAGE_SELF, microsecond resolution). Any thread may call it. */
double processCpuSeconds();

} // namespace orvane::bench
