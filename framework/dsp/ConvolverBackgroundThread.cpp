/*
 * Ties a JobThread to one Convolver: each wake-up runs the owner's requested jobs, and destruction
 * stops the thread with stopTimeoutMs.
 */
#include "framework/dsp/ConvolverBackgroundThread.h"

#include "framework/dsp/Convolver.h"

namespace zarnik
{

ConvolverBackgroundThread::ConvolverBackgroundThread (Convolver& ownerToUse)
    : detail::JobThread ("ConvolutionBackground")
    , owner (ownerToUse)
{
}

ConvolverBackgroundThread::~ConvolverBackgroundThread()
{
    stop (stopTimeoutMs);
}

void ConvolverBackgroundThread::runJob()
{
    owner.runBackgroundJob();
}

} // namespace zarnik
