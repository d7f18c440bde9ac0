// Storage of the convolution path: buffers that keep their storage, convolvers initialised again in
// place, responses that engines share and work copies that are not kept.

#include "framework/dsp/Buffer.h"
#include "framework/dsp/Convolver.h"
#include "framework/dsp/ConvolverEngine.h"
#include "framework/dsp/SharedResponses.h"

#include "tests/dsp/ConvolutionReference.h"
#include "tests/dsp/ConvolverEngineTestSupport.h"

#include <gtest/gtest.h>

using namespace orvane::test;

namespace
{

// 1u << 20 is 1,048,576 elements.
constexpr std::size_t largeBuffer = 1u << 20; // needs a mapping of its own

bool allZero (const zarnik::Buffer<float>& buffer)
{
    // Only the first getSize() elements are checked; the reserved tail is not read.
    for (std::size_t i = 0; i < buffer.getSize(); ++i)
        if (buffer[i] != 0.0f)
            return false;
    return true;
}

juce::AudioBuffer<float> decayingStereo (int length, unsigned seed)
{
    // Consecutive seeds give the two channels different decays, each scaled by 0.5.
    const auto left = decayingResponse ((std::size_t)length, seed);
    const auto right = decayingResponse ((std::size_t)length, seed + 1);
    juce::AudioBuffer<float> buffer (2, length);
    for (int i = 0; i < length; ++i)
    {
        buffer.setSample (0, i, 0.5f * left[(std::size_t)i]);
        buffer.setSample (1, i, 0.5f * right[(std::size_t)i]);
    }
    return buffer;
}

} // namespace

TEST (Buffer, ResizesWithinAReservedMappingKeepTheStorageAndReadAsZero)
{
    zarnik::Buffer<float> buffer;
    // Reserving sets capacity only; the size stays 0.
    buffer.reserve (largeBuffer);
    EXPECT_EQ (buffer.getSize(), 0u);
    EXPECT_GE (buffer.getCapacity(), largeBuffer);

    buffer.resize (largeBuffer / 2);
    const float* storage = buffer.get();
    // The sizes grow past the earlier size, shrink, and grow back to full. Each resize follows a
    // fill with 1s, so it must keep the same storage while capacity allows and leave every element
    // reading as zero, including those that were kept.
    for (const auto size : { largeBuffer, std::size_t (1000), largeBuffer / 3, largeBuffer })
    {
        SCOPED_TRACE (size);
        std::fill (buffer.get(), buffer.get() + buffer.getSize(), 1.0f);
        buffer.resize (size);
        EXPECT_EQ (buffer.get(), storage);
        EXPECT_EQ (buffer.getSize(), size);
        EXPECT_TRUE (allZero (buffer));
    }
}

TEST (Buffer, ReserveKeepsTheSamplesAndSwapExchangesTheCapacity)
{
    zarnik::Buffer<float> buffer (100);
    for (std::size_t i = 0; i < 100; ++i)
        buffer[i] = (float)i;

    // Unlike resize, reserve must keep the existing samples.
    buffer.reserve (largeBuffer);
    ASSERT_EQ (buffer.getSize(), 100u);
    for (std::size_t i = 0; i < 100; ++i)
        ASSERT_EQ (buffer[i], (float)i);

    zarnik::Buffer<float> other (10);
    // Swap exchanges size and capacity, and the buffer takes the capacity of other, which equals
    // other's constructed size of 10.
    other.swap (buffer);
    EXPECT_EQ (other.getSize(), 100u);
    EXPECT_GE (other.getCapacity(), largeBuffer);
    EXPECT_EQ (buffer.getSize(), 10u);
    EXPECT_EQ (buffer.getCapacity(), 10u);
}

TEST (Convolver, InitialisedAgainWithLongerAndShorterResponsesGivesEachDirectConvolution)
{
    // One convolver through responses that add and drop stages, first within its reserved storage,
    // then beyond it, with the tail thread running between the inits.
    const int lengths[] = { 20000, 1000, 200, 6000, 20000, 3, 40000 };
    zarnik::Convolver convolver;
    // The first two reserve arguments match those of every init below, and every length up to
    // 20000 fits the reservation, while 40000 goes past it.
    convolver.reserve (64, 1024, 20000);

    unsigned seed = 1;
    for (const auto length : lengths)
    {
        SCOPED_TRACE (length);
        const auto h = decayingResponse ((std::size_t)length, ++seed);
        const auto x = randomSignal (30000, ++seed);
        ASSERT_TRUE (convolver.init (64, 1024, h.data(), length));

        // Input is fed in random call lengths from 1 to 700, and the output must match the direct
        // convolution with a relative maximum error below 1e-5.
        const auto y =
            runInCalls (x, randomCallLengths ((int)x.size(), 1, 700, ++seed),
                        [&] (const float* in, float* out, int n) { convolver.process (in, out, n); });
        EXPECT_LT (relativeMaxError (y, directConvolution (x, h)), 1.0e-5);
    }
}

TEST (ConvolverEngine, EnginesLoadingTheSameFileWithTheSameLevelShareOneLoadedResponse)
{
    const auto response = decayingStereo (5000, 3);
    const auto file = encodeAudioFile (response, 48000.0);
    const auto otherFile = encodeAudioFile (decayingStereo (5000, 9), 48000.0);

    zarnik::ConvolverEngine a, b, louder, other;
    // a and b load the same file with different rate and block-size arguments, louder adds a level
    // of 0.5, and other loads a different file.
    ASSERT_TRUE (loadFile (a, file, 48000.0, 256));
    ASSERT_TRUE (loadFile (b, file, 44100.0, 512));
    ASSERT_TRUE (loadFile (louder, file, 48000.0, 256, 0.5f));
    ASSERT_TRUE (loadFile (other, otherFile, 48000.0, 256));

    // Sharing is shown by pointer identity of channel 0: only a and b must point at the same
    // samples.
    const float* shared = a.getLoadedResponse().getReadPointer (0);
    EXPECT_EQ (b.getLoadedResponse().getReadPointer (0), shared);
    EXPECT_NE (louder.getLoadedResponse().getReadPointer (0), shared);
    EXPECT_NE (other.getLoadedResponse().getReadPointer (0), shared);

    // Sharing changes nothing in what each engine convolves with.
    for (int i = 0; i < 5000; i += 37)
        ASSERT_NEAR (louder.getLoadedResponse().getSample (1, i), 0.5f * response.getSample (1, i), 1.0e-6f);
}

TEST (ConvolverEngine, TheSharedResponseGoesWithTheLastEngineHoldingIt)
{
    const auto file = encodeAudioFile (decayingStereo (3000, 5), 48000.0);
    // The key is built from the file bytes with -1.0f and 0, arguments that the test expects to
    // match the engines' plain load.
    const auto key = zarnik::SharedResponses::makeKey (file.getData(), file.getSize(), -1.0f, 0);

    {
        zarnik::ConvolverEngine a;
        ASSERT_TRUE (loadFile (a, file, 48000.0, 256));
        {
            zarnik::ConvolverEngine b;
            ASSERT_TRUE (loadFile (b, file, 48000.0, 256));
        }
        // b is gone but a still holds the response, so the entry remains; once a is destroyed,
        // find returns nullptr.
        EXPECT_NE (zarnik::SharedResponses::find (key), nullptr);
    }
    EXPECT_EQ (zarnik::SharedResponses::find (key), nullptr);
}

TEST (ConvolverEngine, TheShapedResponseIsKeptOnlyWhenAsked)
{
    const auto response = decayingStereo (4000, 7);

    zarnik::ConvolverEngine engine;
    ASSERT_TRUE (prepareResponse (engine, response, 48000.0, 48000.0, 256, 1.0f));
    // By default the engine keeps no shaped response after preparing.
    EXPECT_EQ (engine.getShapedResponse().getNumSamples(), 0);

    engine.setKeepsShapedResponse (true);
    ASSERT_TRUE (prepareResponse (engine, response, 48000.0, 48000.0, 256, 1.0f));
    ASSERT_EQ (engine.getShapedResponse().getNumSamples(), 4000);
    for (int i = 0; i < 4000; i += 13)
        ASSERT_EQ (engine.getShapedResponse().getSample (1, i), response.getSample (1, i));
}
