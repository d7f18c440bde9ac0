#include "framework/dsp/DoubleConvolver.h"

#include "framework/dsp/SpectrumMath.h"

#include <algorithm>
#include <cmath>

namespace zarnik
{

namespace
{

/** Growth of the partition size from one first-tail stage to the next. With a factor of four the
    smallest stage holds at most seven partitions and the others at most six, which keeps both the
    products per sample and the transforms per sample small. */
constexpr int stageGrowth = 4;

int nextPowerOfTwo (int value) noexcept
{
    int power = 1;
    while (power < value)
        power *= 2;
    return power;
}

struct Segment
{
    int partitionSize;
    int start;
    int end;
    bool isJob;
};

/** The head stage followed by the first-tail stages, covering response samples [0, 2T). The first
    tail stage (S = 4H) starts at S and is convolved when its block completes; each larger stage
    starts at 2S, which leaves its job one stage block of audio time. */
std::vector<Segment> planSegments (int headSize, int tailSize)
{
    std::vector<int> sizes{ headSize };
    while (sizes.back() <= tailSize / (2 * stageGrowth))
        sizes.push_back (stageGrowth * sizes.back());

    std::vector<Segment> segments;
    for (std::size_t i = 0; i < sizes.size(); ++i)
    {
        const int start = i == 0 ? 0 : (i == 1 ? sizes[i] : 2 * sizes[i]);
        segments.push_back ({ sizes[i], start, 2 * tailSize, i >= 2 });
        if (i > 0)
            segments[i - 1].end = start;
    }
    return segments;
}

/** Adds count samples into a power-of-two ring starting at index start. */
void addIntoRing (float* ring, std::size_t mask, std::size_t start, const float* source,
                  std::size_t count) noexcept
{
    const std::size_t first = std::min (count, mask + 1 - start);
    addVector (ring + start, source, first);
    addVector (ring, source + first, count - first);
}

/** Adds count ring samples from index start to dest and clears them in the ring. */
void drainRing (float* ring, std::size_t mask, std::size_t start, float* dest, std::size_t count) noexcept
{
    const std::size_t first = std::min (count, mask + 1 - start);
    addVector (dest, ring + start, first);
    std::fill (ring + start, ring + start + first, 0.0f);
    addVector (dest + first, ring, count - first);
    std::fill (ring, ring + (count - first), 0.0f);
}

} // namespace

DoubleConvolver::DoubleConvolver() = default;

DoubleConvolver::~DoubleConvolver() = default;

bool DoubleConvolver::init (int newHeadSize, int newTailSize, const float* response, int length,
                            int newBlockPhase, const StopQuery& shouldStop)
{
    // Jobs of an earlier response may still be running on the tail and first-tail stages.
    waitForTailJob();
    for (std::size_t i = 0; i < firstTailStages.size(); ++i)
        if (firstTailStages[i]->isJob)
            waitForStageJob ((int)i);

    ready = false;
    futureMask = futurePosition = 0;
    tailFill = playPosition = stepSize = blockPhase = 0;
    tailResetPending = false;

    if (response == nullptr)
        length = 0;
    while (length > 0 && std::abs (response[length - 1]) < SingleConvolver::silenceThreshold)
        --length;
    if (length <= 0)
    {
        releaseStages();
        return true;
    }

    // A stage left half-made by a stop takes the others with it: nothing half-made stays.
    const auto stopped = [&]
    {
        releaseStages();
        responseLength = 0;
        return false;
    };

    // From here on every stage and buffer that the new response needs is initialised again (the
    // stages and buffers keep their storage where the sizes allow); the others are freed.

    responseLength = length;
    headSize = nextPowerOfTwo (std::max (1, newHeadSize));
    tailSize = std::max (nextPowerOfTwo (std::max (1, newTailSize)), 2 * headSize);

    const auto segments = planSegments (headSize, tailSize);
    const auto& head = segments.front();
    if (!headStage.init (head.partitionSize, response, std::min (head.end, length), false, shouldStop))
        return stopped();

    int largestStage = 0;
    std::size_t stagesUsed = 0;
    for (std::size_t i = 1; i < segments.size(); ++i)
    {
        const auto& segment = segments[i];
        if (segment.start >= length)
            break;

        if (stagesUsed == firstTailStages.size())
            firstTailStages.push_back (std::make_unique<FirstTailStage>());
        auto& stage = *firstTailStages[stagesUsed++];
        stage.blockSize = segment.partitionSize;
        stage.offset = segment.start;
        stage.isJob = segment.isJob;
        stage.resetPending = false;
        if (!stage.convolver.init (segment.partitionSize, response + segment.start,
                                   std::min (segment.end, length) - segment.start, false, shouldStop))
            return stopped();
        if (stage.isJob)
        {
            // Zeroed: the first collection after init() finds no job result yet.
            stage.jobInput.resize ((std::size_t)segment.partitionSize);
            stage.jobOutput.resize ((std::size_t)segment.partitionSize);
        }
        else
        {
            stage.jobInput.release();
            stage.jobOutput.release();
            largestStage = std::max (largestStage, segment.partitionSize);
        }
    }
    firstTailStages.resize (stagesUsed);

    const int tailStart = 2 * tailSize;
    if (length > tailStart)
    {
        if (!tailStage.init (tailSize, response + tailStart, length - tailStart, false, shouldStop))
            return stopped();
        tailFilling.resize ((std::size_t)tailSize);
        tailPlaying.resize ((std::size_t)tailSize);
        backgroundBlock.resize ((std::size_t)tailSize);
    }
    else
    {
        tailStage.clear();
        tailFilling.release();
        tailPlaying.release();
        backgroundBlock.release();
    }

    if (!firstTailStages.empty())
    {
        // Every stage writes at most 2T - 1 samples ahead of the play position.
        futureOutput.resize ((std::size_t) (2 * tailSize));
        futureMask = (std::size_t) (2 * tailSize - 1);
        stageOutput.resize ((std::size_t)largestStage);
        stepSize = firstTailStages.front()->blockSize;
    }
    else
    {
        futureOutput.release();
        stageOutput.release();
        if (!tailPlaying.isEmpty())
            stepSize = tailSize;
    }

    if (stepSize > 0)
        tailCollect.resize ((std::size_t)tailSize);
    else
        tailCollect.release();

    blockPhase = ((newBlockPhase % tailSize) + tailSize) % tailSize;
    tailFill = playPosition = blockPhase;
    ready = true;
    return true;
}

void DoubleConvolver::releaseStages()
{
    headStage.clear();
    firstTailStages.clear();
    tailStage.clear();
    for (auto* buffer :
         { &futureOutput, &stageOutput, &tailCollect, &tailFilling, &tailPlaying, &backgroundBlock })
        buffer->release();
}

void DoubleConvolver::reserve (int newHeadSize, int newTailSize, int length)
{
    // A job of the current response may be running on the tail stage's spectra.
    waitForTailJob();

    const int head = nextPowerOfTwo (std::max (1, newHeadSize));
    const int tail = std::max (nextPowerOfTwo (std::max (1, newTailSize)), 2 * head);
    if (length > 2 * tail)
        tailStage.reserve (tail, length - 2 * tail);
}

std::vector<int> DoubleConvolver::getFirstTailPartitionSizes() const
{
    std::vector<int> sizes;
    for (const auto& stage : firstTailStages)
        sizes.push_back (stage->blockSize);
    return sizes;
}

int DoubleConvolver::getStageJobCount() const noexcept
{
    return (int)std::count_if (firstTailStages.begin(), firstTailStages.end(),
                               [] (const auto& stage) { return stage->isJob; });
}

void DoubleConvolver::runFirstTailStages() noexcept
{
    for (std::size_t i = 0; i < firstTailStages.size(); ++i)
    {
        auto& stage = *firstTailStages[i];
        const int size = stage.blockSize;
        if (tailFill % size != 0)
            continue;

        if (stage.isJob)
        {
            collectAndStartStageJob ((int)i);
            continue;
        }

        // The block [t - S, t) just completed; its result belongs offset - S samples ahead.
        stage.convolver.process (tailCollect.get() + (tailFill - size), stageOutput.get(), size);
        const std::size_t start = (futurePosition + (std::size_t) (stage.offset - size)) & futureMask;
        addIntoRing (futureOutput.get(), futureMask, start, stageOutput.get(), (std::size_t)size);
    }
}

void DoubleConvolver::collectAndStartStageJob (int index) noexcept
{
    auto& stage = *firstTailStages[(std::size_t)index];
    const int size = stage.blockSize;

    // The job started one stage block ago convolved the block [t - 2S, t - S); its result belongs
    // offset - 2S samples ahead of the block boundary t that has just been reached.
    waitForStageJob (index);
    if (stage.resetPending)
    {
        // That job worked on input from before a reset.
        stage.convolver.reset();
        stage.resetPending = false;
    }
    else
    {
        const std::size_t start = (futurePosition + (std::size_t) (stage.offset - 2 * size)) & futureMask;
        addIntoRing (futureOutput.get(), futureMask, start, stage.jobOutput.get(), (std::size_t)size);
    }

    stage.jobInput.copyFrom (tailCollect.get() + (tailFill - size), (std::size_t)size);
    startStageJob (index);
}

void DoubleConvolver::process (const float* input, float* output, int length) noexcept
{
    if (!ready)
        return;

    juce::ScopedNoDenormals noDenormals;

    headStage.process (input, output, length);

    if (stepSize == 0 || length < 1)
        return;

    const bool hasFirstTail = !firstTailStages.empty();
    const bool hasTail = !tailPlaying.isEmpty();
    int processed = 0;

    while (processed < length)
    {
        const int count = std::min (length - processed, stepSize - tailFill % stepSize);
        float* out = output + processed;

        if (hasFirstTail)
        {
            drainRing (futureOutput.get(), futureMask, futurePosition, out, (std::size_t)count);
            futurePosition = (futurePosition + (std::size_t)count) & futureMask;
        }
        if (hasTail)
            addVector (out, tailPlaying.get() + playPosition, (std::size_t)count);
        playPosition += count;

        std::copy (input + processed, input + processed + count, tailCollect.get() + tailFill);
        tailFill += count;

        if (tailFill % stepSize == 0)
        {
            runFirstTailStages();

            if (hasTail && tailFill == tailSize)
            {
                waitForTailJob();
                if (tailResetPending)
                {
                    // The job that ran across a reset worked on input from before it.
                    tailStage.reset();
                    tailFilling.clear();
                    tailResetPending = false;
                }
                tailFilling.swap (tailPlaying);
                backgroundBlock.copyFrom (tailCollect.get(), (std::size_t)tailSize);
                startTailJob();
            }
        }

        if (tailFill == tailSize)
            tailFill = playPosition = 0;

        processed += count;
    }
}

void DoubleConvolver::reset() noexcept
{
    headStage.reset();
    // A stage that runs as jobs may be in use by one; it is reset at its next block boundary, after
    // the wait for that job.
    for (auto& stage : firstTailStages)
    {
        if (stage->isJob)
            stage->resetPending = true;
        else
            stage->convolver.reset();
    }

    // The tail stage, its filling buffer and the background block may belong to a running tail job;
    // they are reset at the next tail-block boundary, after the wait for that job.
    tailResetPending = !tailPlaying.isEmpty();

    futureOutput.clear();
    tailCollect.clear();
    tailPlaying.clear();
    futurePosition = 0;
    tailFill = playPosition = blockPhase;
}

void DoubleConvolver::startTailJob() noexcept
{
    runTailJob();
}

void DoubleConvolver::waitForTailJob() noexcept {}

void DoubleConvolver::runTailJob() noexcept
{
    tailStage.process (backgroundBlock.get(), tailFilling.get(), tailSize);
}

void DoubleConvolver::startStageJob (int stage) noexcept
{
    runStageJob (stage);
}

void DoubleConvolver::waitForStageJob (int) noexcept {}

void DoubleConvolver::runStageJob (int index) noexcept
{
    auto& stage = *firstTailStages[(std::size_t)index];
    stage.convolver.process (stage.jobInput.get(), stage.jobOutput.get(), stage.blockSize);
}

} // namespace zarnik
