/*
 * Hands each job the thread wakes for to the owning engine's runReshapeJob, and a late one to
 * abandonReshapeJob; the thread holds no job state itself.
 */
#include "framework/dsp/ConvolverEngineThread.h"

#include "framework/dsp/ConvolverEngine.h"

namespace zarnik
{

ConvolverEngineThread::ConvolverEngineThread (ConvolverEngine& ownerToUse)
    : detail::JobThread ("ConvolverEngineParameters")
    , owner (ownerToUse)
{
}

ConvolverEngineThread::~ConvolverEngineThread()
{
    stop (stopTimeoutMs);
}

void ConvolverEngineThread::runJob()
{
    owner.runReshapeJob();
}

void ConvolverEngineThread::runLateJob()
{
    owner.abandonReshapeJob();
}

} // namespace zarnik
