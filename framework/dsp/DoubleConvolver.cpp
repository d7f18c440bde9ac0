#include "framework/dsp/DoubleConvolver.h"

#include "framework/dsp/SpectrumMath.h"

#include <algorithm>
#include <cmath>

namespace zarnik
{

namespace
{

/** Growth of the partition size from one first-tail stage to the next. With a factor of four each
    stage holds three partitions (it must start at least one partition into the response), which
    keeps both the products per sample and the transforms per sample small. */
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
};

/** The head stage followed by the first-tail stages, covering response samples [0, 2T). */
std::vector<Segment> planSegments (int headSize, int tailSize)
{
    std::vector<Segment> segments;
    const int firstTailEnd = 2 * tailSize;
    int size = headSize;
    int start = 0;

    for (;;)
    {
        const int next = stageGrowth * size;
        const bool last = next > tailSize / 2;
        const int end = last ? firstTailEnd : next;
        segments.push_back ({ size, start, end });
        if (last)
            break;
        start = end;
        size = next;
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

bool DoubleConvolver::init (int newHeadSize, int newTailSize, const float* response, int length)
{
    // A job of an earlier response may still be running on the tail stage.
    waitForTailJob();

    ready = false;
    futureMask = futurePosition = 0;
    tailFill = playPosition = stepSize = 0;
    tailResetPending = false;

    if (response == nullptr)
        length = 0;
    while (length > 0 && std::abs (response[length - 1]) < SingleConvolver::silenceThreshold)
        --length;
    if (length <= 0)
    {
        headStage.clear();
        firstTailStages.clear();
        tailStage.clear();
        for (auto* buffer :
             { &futureOutput, &stageOutput, &tailCollect, &tailFilling, &tailPlaying, &backgroundBlock })
            buffer->release();
        return true;
    }

    // From here on every stage and buffer that the new response needs is initialised again (the
    // stages and buffers keep their storage where the sizes allow); the others are freed.

    responseLength = length;
    headSize = nextPowerOfTwo (std::max (1, newHeadSize));
    tailSize = std::max (nextPowerOfTwo (std::max (1, newTailSize)), 2 * headSize);

    const auto segments = planSegments (headSize, tailSize);
    const auto& head = segments.front();
    headStage.init (head.partitionSize, response, std::min (head.end, length), false);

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
        stage.convolver.init (segment.partitionSize, response + segment.start,
                              std::min (segment.end, length) - segment.start, false);
        largestStage = std::max (largestStage, segment.partitionSize);
    }
    firstTailStages.resize (stagesUsed);

    const int tailStart = 2 * tailSize;
    if (length > tailStart)
    {
        tailStage.init (tailSize, response + tailStart, length - tailStart, false);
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

    ready = true;
    return true;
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

void DoubleConvolver::runFirstTailStages() noexcept
{
    for (auto& stage : firstTailStages)
    {
        const int size = stage->blockSize;
        if (tailFill % size != 0)
            continue;

        // The block [t - S, t) just completed; its result belongs S .. offset samples ahead.
        stage->convolver.process (tailCollect.get() + (tailFill - size), stageOutput.get(), size);
        const std::size_t start = (futurePosition + (std::size_t) (stage->offset - size)) & futureMask;
        addIntoRing (futureOutput.get(), futureMask, start, stageOutput.get(), (std::size_t)size);
    }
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
    for (auto& stage : firstTailStages)
        stage->convolver.reset();

    // The tail stage, its filling buffer and the background block may belong to a running tail job;
    // they are reset at the next tail-block boundary, after the wait for that job.
    tailResetPending = !tailPlaying.isEmpty();

    futureOutput.clear();
    tailCollect.clear();
    tailPlaying.clear();
    futurePosition = 0;
    tailFill = playPosition = 0;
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

} // namespace zarnik
