/*
 * Supplies the framework processor's fixed host answers and runs the bypass crossfade. Four fade
 * ramps form two pairs. setBypassed restarts the pair heading for the new state, and
 * applyBypassCrossfade fades and sums wet and dry with the pair the target selects.
 * prepareBypassCrossfade sizes all four ramps for the sample rate and leaves them finished, and
 * fullyBypassed is set only after a crossfade into bypass ends.
 */
#include "framework/core/ZarnikProcessor.h"

#include "framework/dsp/BufferMath.h"

namespace
{

constexpr int mono = 1;
constexpr int stereo = 2;

juce::String withoutBlanks (const char* name)
{
    return juce::String (name).removeCharacters (" ");
}

zarnik::FadeRamp makeRamp (float gain, bool fadingOut) noexcept
{
    zarnik::FadeRamp ramp;
    // Until prepare runs, a fade lasts unpreparedFadeSamples samples. Fade-ins start at gain 1 and
    // fade-outs at their limit 0, the same finished ends that prepareBypassCrossfade sets.
    ramp.step = 1.0f / ZarnikProcessor::unpreparedFadeSamples;
    ramp.gain = gain;
    ramp.limit = 0.0f;
    ramp.fadingOut = fadingOut ? 1 : 0;
    return ramp;
}

} // namespace

ZarnikProcessor::ZarnikProcessor()
    : wetFadeIn (makeRamp (1.0f, false))
    , dryFadeIn (makeRamp (1.0f, false))
    , wetFadeOut (makeRamp (0.0f, true))
    , dryFadeOut (makeRamp (0.0f, true))
    , settings (withoutBlanks (productDisplayName), withoutBlanks (makerDisplayName))
{
}

ZarnikProcessor::~ZarnikProcessor() = default;

//==============================================================================
bool ZarnikProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Empty bus lists are refused before the main channel counts are read; stereo in with mono out
    // is not accepted.
    if (layouts.inputBuses.isEmpty() || layouts.outputBuses.isEmpty())
        return false;

    const auto in = layouts.getMainInputChannels();
    const auto out = layouts.getMainOutputChannels();
    return (in == mono && out == mono) || (in == mono && out == stereo) || (in == stereo && out == stereo);
}

const juce::String ZarnikProcessor::getName() const
{
    return productDisplayName;
}

bool ZarnikProcessor::acceptsMidi() const
{
    return false;
}

bool ZarnikProcessor::producesMidi() const
{
    return false;
}

bool ZarnikProcessor::isMidiEffect() const
{
    return false;
}

bool ZarnikProcessor::silenceInProducesSilenceOut() const
{
    return false;
}

double ZarnikProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

int ZarnikProcessor::getNumPrograms()
{
    return 1;
}

int ZarnikProcessor::getCurrentProgram()
{
    return 0;
}

void ZarnikProcessor::setCurrentProgram (int) {}

const juce::String ZarnikProcessor::getProgramName (int)
{
    return {};
}

void ZarnikProcessor::changeProgramName (int, const juce::String&) {}

bool ZarnikProcessor::hasEditor() const
{
    return true;
}

//==============================================================================
bool ZarnikProcessor::applyHostState (const void* data, int sizeInBytes)
{
    // Answers true even when setStateInformation ignored the block.
    setStateInformation (data, sizeInBytes);
    return true;
}

void ZarnikProcessor::setBypassed (bool bypass) noexcept
{
    // bypassed follows every call, but the crossfade restarts only when the target changes.
    bypassed = bypass;

    if (bypass == targetBypassed)
        return;

    targetBypassed = bypass;
    // Clearing fullyBypassed makes the chain process blocks again while the new crossfade runs.
    fullyBypassed = false;

    if (bypass)
    {
        wetFadeOut.reset();
        dryFadeIn.reset();
    }
    else
    {
        wetFadeIn.reset();
        dryFadeOut.reset();
    }
}

void ZarnikProcessor::applyBypassCrossfade (juce::AudioBuffer<float>& wet, int numSamples) noexcept
{
    jassert (wet.getNumChannels() >= stereo && dryBuffer.getNumChannels() >= stereo);
    jassert (numSamples <= wet.getNumSamples() && numSamples <= dryBuffer.getNumSamples());

    auto& wetRamp = targetBypassed ? wetFadeOut : wetFadeIn;
    auto& dryRamp = targetBypassed ? dryFadeIn : dryFadeOut;

    // While either ramp of the selected pair is still moving, both are applied and the faded dry
    // copy is summed into wet.
    if (!wetRamp.isFinished() || !dryRamp.isFinished())
    {
        wetRamp.apply (wet, numSamples);
        dryRamp.apply (dryBuffer, numSamples);
        zarnik::BufferMath::add (wet, dryBuffer, numSamples);
        return;
    }

    // With the effect on and its pair finished, wet passes unchanged and dryBuffer goes unused.
    if (targetBypassed)
    {
        wet.clear (0, numSamples); // skipped by JUCE when wet is flagged clear
        zarnik::BufferMath::add (wet, dryBuffer, numSamples);
        fullyBypassed = true;
    }
}

void ZarnikProcessor::prepareBypassCrossfade (double sampleRateHz) noexcept
{
    // At 48 kHz the step is 1 / (0.02 * 48000) = 1/960, so a fade spans 960 samples.
    const auto step = 1.0f / (bypassFadeSeconds * (float)sampleRateHz);

    for (auto* ramp : { &wetFadeIn, &dryFadeIn })
    {
        ramp->step = step;
        ramp->fadingOut = 0;
        ramp->gain = 1.0f;
    }

    for (auto* ramp : { &wetFadeOut, &dryFadeOut })
    {
        ramp->step = step;
        ramp->fadingOut = 1;
        // Putting fade-outs at their limit finishes all four ramps, which ends any crossfade in
        // progress.
        ramp->gain = ramp->limit;
    }
}
