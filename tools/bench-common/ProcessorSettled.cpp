/*
 * Checks the processor's two worker threads, then every engine of every path, and returns false at
 * the first one that is busy, building or reshaping.
 */
#include "tools/bench-common/ProcessorSettled.h"

#include "plugin/processor/OrvaneAudioProcessor.h"

namespace orvane::bench
{

bool isSettled (const OrvaneAudioProcessor& processor)
{
    if (processor.thread1.isBusy() || processor.thread2.isBusy())
        return false;
    for (const auto& path : processor.engines)
        for (const auto& engine : path)
            if (engine.isBuilding() || engine.isReshapeJobRunning())
                return false;
    return true;
}

} // namespace orvane::bench
