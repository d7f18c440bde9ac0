// Block processing and the signal chain of OrvaneAudioProcessor. Everything here runs on the audio
// thread: no allocation, no lock of ours, no waiting.

#include "plugin/processor/OrvaneAudioProcessor.h"

#include "framework/dsp/BufferMath.h"
#include "plugin/processor/TripSpeedText.h"

#include <cmath>
#include <limits>

namespace
{

using Waveform = zarnik::WavetableLfo::Waveform;

// Used by syncTripToTempo when the host reports no tempo, or one of 0 or below.
constexpr double defaultBpm = 120.0;
// Stands in for a time-signature numerator or denominator below 1, so a missing signature counts
// as 4/4.
constexpr int defaultSignaturePart = 4;

/** Length in bars of each "Trip Speed" tempo division, slowest first. */
constexpr double tripDivisionBars[TripSpeedText::numDivisions] = {
    16.0, 8.0,    4.0,       3.0,   2.0,     1.0,        0.75,   2.0 / 3.0, 0.5,        0.375,   1.0 / 3.0,
    0.25, 0.1875, 1.0 / 6.0, 0.125, 0.09375, 1.0 / 12.0, 0.0625, 0.046875,  1.0 / 24.0, 0.03125,
};

// Gain of the hidden sample as playHiddenSample adds it, in mono, to both channels.
constexpr double hiddenSampleLevel = 0.607;
constexpr double caseHitLevel = 0.69;
// Multiplies the sum of the three convolution paths together with pitchGain: 0.98 normally, 1.5 ×
// 0.98 = 1.47 when "Pitch" is "Low".
constexpr float pathSumLevel = 0.98f;
// chainMix scales the summed "Chain 1" and "Chain 2" voices in applyChains, and pillowDamping
// scales them further while "Pillow" is on.
constexpr float chainMix = 0.907f;
constexpr float pillowDamping = 0.845f;

/** The odd rational approximation of tanh used by "Soft Clip" (and by the shaper's first curve);
    within 0.0003 of tanh up to |x| = 3, tending to about 1.0081 for large |x|. */
float softClipSample (float x) noexcept
{
    // The denominator uses |x| only through the absolute value of x(1 + 0.8146|x|), and the
    // numerator is x times an even function, so negative inputs mirror positive ones.
    const auto a = std::abs (x);
    const auto s = x * x;
    const auto xd = static_cast<double> (x);
    const auto ad = static_cast<double> (a);
    const auto sd = static_cast<double> (s);
    const auto numerator =
        ((0.821226666969744 * ad + 0.893229853513558) * sd + (2.45550750702956 * ad + 2.45550750702956)) * xd;
    const auto denominator =
        std::abs (xd + ad * (0.814642734961073 * xd)) * (sd + 2.44506634652299) + 2.44506634652299;
    return static_cast<float> (numerator / denominator);
}

/** Replaces samples no signal can hold (NaN, infinities) and subnormal ones by silence, in place.
    A single NaN or infinity fed into the convolution engines or the recursive filters would stay in
    their state for good and silence (or poison) every later block; a subnormal would only cost time. */
void replaceInvalidSamples (float* samples, int numSamples) noexcept
{
    // NaN fails both comparisons, so it falls to 0 along with infinities and subnormals; 0 itself
    // is below FLT_MIN and stays 0.
    constexpr auto smallest = std::numeric_limits<float>::min();
    constexpr auto largest = std::numeric_limits<float>::max();
    for (int i = 0; i < numSamples; ++i)
    {
        const auto magnitude = std::abs (samples[i]);
        samples[i] = magnitude >= smallest && magnitude <= largest ? samples[i] : 0.0f;
    }
}

/** One step of a filter's first channel, advancing its smoothers only while they move. */
float filterSample (zarnik::BiquadFilter& filter, float x) noexcept
{
    // Advancing only while the cutoff or Q smoothers move skips their per-sample work once they
    // have settled.
    if (filter.isSmoothing())
        filter.advance();
    return static_cast<float> (filter.processSample (static_cast<double> (x)));
}

} // namespace

//==============================================================================
void OrvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto ins = getTotalNumInputChannels();
    const auto outs = getTotalNumOutputChannels();

    // Output channels beyond the first two inputs carry no signal of ours, so they are cleared
    // instead of passing on whatever the host left there.
    for (auto c = juce::jmin (ins, 2); c < outs; ++c)
        buffer.clear (c, 0, numSamples);
    // Cleaning runs before any stage reads the input, so the dry copy, the followers and the
    // engines never see a NaN or infinity.
    for (int c = 0; c < juce::jmin (ins, buffer.getNumChannels()); ++c)
        replaceInvalidSamples (buffer.getWritePointer (c), numSamples);

    // Host position is read once per block before the tempo sync, which uses positionInfo and
    // hostTimeKnown from this read.
    readHostPosition();
    if (tripSync->isOn())
        syncTripToTempo();

    // The flag is cleared before applying, so a value set while applyParameters runs raises it
    // again and is applied on the next block instead of being lost.
    if (parametersChanged.exchange (false))
        applyParameters();

    // A host may send more than it announced: the chain runs in slices of the prepared size.
    for (int start = 0; start < numSamples || (start == 0 && numSamples == 0); start += blockSize)
    {
        const auto n = juce::jmin (blockSize, numSamples - start);

        if (ins == 2 && outs == 2)
        {
            // The slice refers to the host's own channel memory from start onwards, so
            // processChain works in place without copying.
            juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), 2, start, n);
            processChain (slice, n);
        }
        else if (ins == 1 && (outs == 1 || outs == 2))
        {
            if (n > 0)
            {
                monoBuffer.copyFrom (0, 0, buffer, 0, start, n);
                monoBuffer.copyFrom (1, 0, buffer, 0, start, n);
            }
            processChain (monoBuffer, n);
            if (n > 0)
                for (int c = 0; c < outs; ++c)
                    buffer.copyFrom (c, start, monoBuffer, c, 0, n);
        }

        if (numSamples == 0)
            break;
    }
}

void OrvaneAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The base class leaves the host's audio as it is; everything after it only moves state and
    // writes no audio.
    juce::AudioProcessor::processBlockBypassed (buffer, midi);

    // Nothing of the chain is heard, but what the parameters ask of the engines is done meanwhile.
    juce::ScopedNoDenormals noDenormals;
    if (parametersChanged.exchange (false))
        applyParameters();
    keepSwitchesMoving (buffer.getNumSamples());
}

void OrvaneAudioProcessor::readHostPosition() noexcept
{
    // positionInfo is reset before each fill, so a field the host leaves out this block holds its
    // default instead of last block's value.
    playHead = getPlayHead();
    if (playHead == nullptr)
        return;

    const auto position = playHead->getPosition();
    if (!position.hasValue())
        return;

    positionInfo.resetToDefault();
    if (const auto signature = position->getTimeSignature())
    {
        positionInfo.timeSigNumerator = signature->numerator;
        positionInfo.timeSigDenominator = signature->denominator;
    }
    if (const auto loop = position->getLoopPoints())
    {
        positionInfo.ppqLoopStart = loop->ppqStart;
        positionInfo.ppqLoopEnd = loop->ppqEnd;
    }
    if (const auto frameRate = position->getFrameRate())
        positionInfo.frameRate = *frameRate;
    if (const auto seconds = position->getTimeInSeconds())
        positionInfo.timeInSeconds = *seconds;
    if (const auto barStart = position->getPpqPositionOfLastBarStart())
        positionInfo.ppqPositionOfLastBarStart = *barStart;
    if (const auto ppq = position->getPpqPosition())
        positionInfo.ppqPosition = *ppq;
    if (const auto origin = position->getEditOriginTime())
        positionInfo.editOriginTime = *origin;
    if (const auto bpm = position->getBpm())
        positionInfo.bpm = *bpm;
    if (const auto samples = position->getTimeInSamples())
        positionInfo.timeInSamples = *samples;
    positionInfo.isPlaying = position->getIsPlaying();
    positionInfo.isRecording = position->getIsRecording();
    positionInfo.isLooping = position->getIsLooping();

    // Without a time in seconds the Trip oscillators cannot follow the host: they run freely.
    hostTimeKnown = position->getTimeInSeconds().hasValue();
}

void OrvaneAudioProcessor::syncTripToTempo() noexcept
{
    // Worked case: 120 BPM in 4/4 gives barSeconds = 4 × 4 / 4 × 60 / 120 = 2 s. "Trip Speed" 0.5
    // gives index int(10) = 10, which is 1/3 bar, so rate = 1 / (2 × 1/3) = 1.5.
    const auto bpm = positionInfo.bpm > 0.0 ? positionInfo.bpm : defaultBpm;
    const auto num =
        positionInfo.timeSigNumerator >= 1 ? positionInfo.timeSigNumerator : defaultSignaturePart;
    const auto den =
        positionInfo.timeSigDenominator >= 1 ? positionInfo.timeSigDenominator : defaultSignaturePart;

    // A value that is not a number counts as below the range: the slowest division.
    const auto p = tripSpeed->getValue();
    auto bars = tripDivisionBars[0];
    // Above 1 the fastest division is used; from 0 to 1 the index is p × 20 truncated and clamped
    // to the table, so p = 1 reaches index 20.
    if (p > 1.0f)
        bars = tripDivisionBars[TripSpeedText::numDivisions - 1];
    else if (p >= 0.0f)
        bars =
            tripDivisionBars[juce::jlimit (0, TripSpeedText::numDivisions - 1, static_cast<int> (p * 20.0f))];

    const auto barSeconds = 4.0 * static_cast<double> (num) / static_cast<double> (den) * 60.0 / bpm;
    const auto rate = 1.0 / (barSeconds * bars);
    for (auto& lfo : tripLfos)
        lfo.setRate (rate);

    // Phases lock to the host only while it plays and reports a time; otherwise the oscillators
    // keep their own phase at the synced rate.
    if (positionInfo.isPlaying && hostTimeKnown)
    {
        tripLfos[0].syncToHostTime (positionInfo.timeInSeconds, 0.0);
        const auto phase = tripLfos[0].getPhase();
        // The second and third oscillators sit at fixed offsets from the first, scaled by "Trip
        // Spread": at 0.5 they lead by 0.5π and 0.75π, and at 0 all three move together.
        const auto spread = static_cast<double> (juce::jlimit (0.0f, 1.0f, tripSpread->getValue()));
        tripLfos[1].setPhase (phase + spread * juce::MathConstants<double>::pi);
        tripLfos[2].setPhase (phase + spread * 1.5 * juce::MathConstants<double>::pi);
    }
}

//==============================================================================
void OrvaneAudioProcessor::processChain (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    if (fullyBypassed)
    {
        // hasBeenCleared stops the dry buffer from being cleared again on every bypassed block; it
        // is emptied so that stale dry audio is never mixed in when the effect returns.
        if (!dryBuffer.hasBeenCleared())
            dryBuffer.clear();
        keepSwitchesMoving (numSamples);
        return;
    }

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    // The hidden sample is added before copyDry, so it is heard through the dry path as well as
    // through the effect.
    playHiddenSample (left, right, numSamples);
    copyDry (buffer, numSamples);
    applyDrive (left, right, numSamples);
    // The drive lamp's follower reads the signal after drive, but before the case hit and the
    // modulation stages are added.
    inputFollower.processBlock (numSamples, buffer.getArrayOfReadPointers(), false);
    playCaseHit (left, right, numSamples);
    applyFirstModulation (left, right, numSamples);
    applyHowl (left, right, numSamples);
    applyChains (left, right, numSamples);

    // The response-set switch is advanced before convolvePaths, so this block's activeSet and fade
    // state are used by both the convolution and applySetFade.
    updateImpulseSet();
    for (auto& filter : peakFilters)
        filter.process (left, right, numSamples);

    convolvePaths (buffer, numSamples);
    applySetFade (buffer, numSamples);
    applySecondModulation (left, right, numSamples);
    mixWetAndDry (left, right, numSamples);
    if (softClip->isOn())
        applySoftClip (left, right, numSamples);

    // The bypass crossfade is the last stage, so it fades between the finished chain and the
    // input.
    applyBypassCrossfade (buffer, numSamples);
}

void OrvaneAudioProcessor::playHiddenSample (float* left, float* right, int numSamples) noexcept
{
    if (!hiddenSampleTrigger.load())
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto v =
            static_cast<float> (static_cast<double> (hiddenVoice.getNextSample()) * hiddenSampleLevel);
        left[i] += v;
        right[i] += v;
    }

    // The trigger is cleared only once the voice reports that it has finished; until then every
    // block adds the sample.
    if (hiddenVoice.finished.load())
        hiddenSampleTrigger.store (false);
}

void OrvaneAudioProcessor::copyDry (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    // Drive changes the buffer in place, so the signal that mixWetAndDry needs later is copied
    // first.
    dryBuffer.copyFrom (0, 0, buffer, 0, 0, numSamples);
    dryBuffer.copyFrom (1, 0, buffer, 1, 0, numSamples);
}

void OrvaneAudioProcessor::applyDrive (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // Drive is smoothed per sample. The shaped signal is weighted by d³ and the input by 1 −
        // d: d = 0.5 gives 0.125 × shaped + 0.5 × input, and d = 0 gives the input unchanged while
        // the shaper still runs.
        const auto d = drive->getNextSmoothedValue();
        const auto w = d * d * d;
        const auto xl = left[i];
        const auto xr = right[i];
        shaper.processSample (left[i], right[i]);
        left[i] = left[i] * w + xl * (1.0f - d);
        right[i] = right[i] * w + xr * (1.0f - d);
    }
}

void OrvaneAudioProcessor::playCaseHit (float* left, float* right, int numSamples) noexcept
{
    // A new request restarts the hit with the values the window stored before it.
    const auto requests = caseHitRequests.load();
    // The window increments caseHitRequests, so any count that differs from the last one served
    // restarts the hit, even if several requests came in between blocks.
    if (requests != caseHitRequestsServed)
    {
        caseHitRequestsServed = requests;
        caseHitPosition = 0.0;
        caseHitTrigger.store (true);
    }

    if (!caseHitTrigger.load())
        return;

    const auto& slap = slapBuffers[static_cast<size_t> (juce::jlimit (0, numSlaps - 1, slapIndex.load()))];
    const auto length = slap.getNumSamples();
    const auto* b = length > 0 ? slap.getReadPointer (0) : nullptr;
    const auto jitter = caseHitJitter.load();
    const auto gain = caseHitGain.load();
    // Read speed in slap samples per output sample: at 48 kHz the ratio is 44100 / 48000 =
    // 0.91875, so jitter 0.1 with no extra rate gives 1.01875.
    const auto increment = static_cast<double> (caseHitExtraRate.load()) + slapRateRatio + jitter;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto k = static_cast<int> (caseHitPosition);
        // Interpolation needs sample k + 1, so the hit stops one sample before the end; an empty
        // or missing slap stops it at the first sample.
        if (b == nullptr || k + 1 >= length)
        {
            caseHitTrigger.store (false);
            return;
        }

        const auto f = caseHitPosition - static_cast<double> (k);
        const auto s =
            static_cast<float> (static_cast<double> (b[k]) * (1.0 - f) + f * static_cast<double> (b[k + 1]));
        // Jitter also lowers the level: jitter 0.1 gives 0.69 − 0.05 = 0.64 before the window's
        // gain.
        const auto v = static_cast<float> (static_cast<double> (s) * (caseHitLevel - jitter * 0.5)) * gain;
        left[i] += v;
        right[i] += v;

        caseHitPosition += increment;
        if (caseHitPosition >= static_cast<double> (length))
        {
            caseHitTrigger.store (false);
            return;
        }
    }
}

void OrvaneAudioProcessor::applyFirstModulation (float* left, float* right, int numSamples) noexcept
{
    wobbles[0].process (left, right, numSamples);
    for (int i = 0; i < numSamples; ++i)
        vibratos[0].process (left[i], right[i]);
}

void OrvaneAudioProcessor::applyHowl (float* left, float* right, int numSamples) noexcept
{
    if (!howl->isOn())
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        // Input level drives the howl: v = 0.15e⁴ − 0.33 is negative until e reaches about 1.218,
        // because 0.33 / 0.15 = 2.2 and 2.2^0.25 ≈ 1.218.
        const auto e = howlFollower.processSample (left[i] + right[i]) * 3.0f;
        const auto l = howlLfo.tickBipolar (Waveform::randomSteps);
        const auto e4 = e * e * e * e;
        auto v = static_cast<float> (static_cast<double> (e4) * 0.15) - 0.33f;

        // Both random draws happen on every sample, including those where amount is 0.
        const auto r = random.nextFloat();
        // noiseGain falls between 0.07 and 1 at random, giving the noise a rough, grainy level.
        const auto noiseGain = static_cast<float> (1.0 - static_cast<double> (r) * 0.93);
        float amount = 0.0f;
        if (v < 0.0f)
            v = 0.0f;
        else
            amount = static_cast<double> (v) > 0.15 ? 0.15f : v;

        const auto noise = (howlNoise.getNextValue() * (howlNoise.getScale() * amount)) * noiseGain;

        const auto r2 = random.nextFloat();
        // Cutoff lies between 1000 Hz and 1000 + 1500v Hz, and Q falls as v² grows, so louder
        // input gives a wider and less resonant band.
        howlFilter.setCutoff (static_cast<double> (r2 * 1500.0f * v + 1000.0f));
        howlFilter.setQ (static_cast<double> (0.808f - v * v));
        const auto y = filterSample (howlFilter, noise);
        left[i] += y * 0.5f;
        right[i] += y * 0.5f;

        // Below the 0.25 level threshold the delay target is 0, so the howl delay slides back to
        // no delay once the input quietens.
        float target = 0.0f;
        if (e > 0.25f)
        {
            howlSmoothLfo.setRate (static_cast<double> (e) * 0.5);
            howlSmoothLfo.setDepth (l);
            const auto t = howlSmoothLfo.tick();
            // t × 0.5 + 0.5 maps t onto a fraction of 5.5 ms; for t from −1 to 1 at 48 kHz the
            // target runs from 0 to 264 samples.
            target =
                static_cast<float> (static_cast<double> (t * 0.5f + 0.5f) * 0.0055 * howlDelay.sampleRate);
        }
        howlDelay.delay.setTarget (target);
        howlDelay.process (left[i], right[i]);
    }
}

void OrvaneAudioProcessor::applyChains (float* left, float* right, int numSamples) noexcept
{
    const auto chain1On = chain1->isOn();
    const auto chain2On = chain2->isOn();
    if (!chain1On && !chain2On)
        return;

    // Tune the three bands to the block's pitch, on a log scale from 20 Hz (0) to 20 kHz (1).
    const auto pitchHz = pitchDetector.detectPitch (left, numSamples);
    const auto lp = pitchHz > 0.0f ? (std::log (pitchHz) - 2.9957323f) / 6.907755f : 0.001f;
    chainFilters[0].setCutoff (static_cast<double> (500.0f * lp + 1200.0f));
    chainFilters[1].setCutoff (static_cast<double> (1500.0f * lp + 2000.0f));
    chainFilters[2].setCutoff (static_cast<double> (2000.0f * lp + 4200.0f));

    const auto weight1 = chain1On ? 1.0f : 0.0f;
    const auto weight2 = chain2On ? 1.0f : 0.0f;
    const auto damped = pillow->isOn();
    const auto scale = chainNoise.getScale();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto env = chainFollowers[0].processSample (left[i] + right[i]);
        // E = (3·env)²; at or below 0.015, that is env up to about 0.041, the sample is skipped
        // entirely, so the LFOs, the voice and the noise do not advance.
        const auto E = (env * 3.0f) * (env * 3.0f);
        if (static_cast<double> (E) <= 0.015)
            continue;

        const auto a = chainLfos[2].tickUnipolar (Waveform::randomSteps);
        // The first square LFO's rate rises with the block's pitch and wanders with a random-step
        // LFO, so the pulsing follows the note.
        chainLfos[0].setRate (
            static_cast<float> (static_cast<double> (4.0f * a) + (static_cast<double> (6.0f * lp) + 0.5)));
        const auto m = chainLfos[0].tickUnipolar (Waveform::square);

        const auto g = chainVoice.getNextSample() * E * 3.0f;
        const auto x = static_cast<float> (static_cast<double> (g) * 0.2 + static_cast<double> (m * g) * 0.8);
        // Starting at E − 0.015 makes the amount 0 right at the gate; above E = 0.15 it is held at
        // 0.15.
        const auto amount = E > 0.15f ? 0.15f : static_cast<float> (static_cast<double> (E) - 0.015);

        const auto noise = chainNoise.getNextValue() * (scale * amount);
        // Q drops as the level rises: E = 0.1 gives 1 − 0.1 = 0.9 for the first band and 1.2 − 0.3
        // = 0.9 for the other two.
        chainFilters[0].setQ ((0.5 - static_cast<double> (E)) + 0.5);
        const auto q2 = static_cast<double> (0.7f - 3.0f * E) + 0.5;
        chainFilters[1].setQ (q2);
        const auto y = filterSample (chainFilters[0], noise) + filterSample (chainFilters[1], noise);
        const auto c1 = static_cast<float> (y * m * 0.37f + (y * 0.65f + x));

        const auto b = chainLfos[3].tickUnipolar (Waveform::randomSteps);
        chainLfos[1].setRate (4.0f * b + (9.0f * lp + 3.0f));
        const auto m2 = chainLfos[1].tickUnipolar (Waveform::square);

        const auto noise3 = chainNoise.getNextValue() * (scale * amount);
        chainFilters[2].setQ (q2);
        const auto y3 = filterSample (chainFilters[2], noise3);
        const auto h = static_cast<float> (static_cast<double> (y3) * 0.45);
        const auto c2 =
            static_cast<float> (static_cast<double> (h) * 0.82 + static_cast<double> (m2 * h) * 0.37);

        // The weights turn each chain's voice fully on or off, so the LFOs and the noise advance
        // whichever of the two chains is on.
        auto sum = static_cast<float> (static_cast<double> (c1 * weight1 + c2 * weight2) * chainMix);
        if (damped)
            sum = static_cast<float> (static_cast<double> (sum) * pillowDamping);
        left[i] += sum;
        right[i] += sum;
    }
}

OrvaneAudioProcessor::PathActivity OrvaneAudioProcessor::getPathActivity (size_t path,
                                                                          bool tripOn) const noexcept
{
    // Silent for the whole block: a smoother that stands at 0 with nothing to move it this block.
    const auto& enable = *pathEnables[path];
    // Both the ramp's current value and the stored target must be 0; if only the ramp is at 0, the
    // switch was just turned on and must start fading in this block.
    if (enable.valueRamp.current == 0.0f && enable.value.load() == 0.0f)
        return PathActivity::switchedOff;

    const auto& level = pathGains[path];
    // With "Trip" on, the oscillators keep setting new level targets, so a path at level 0 can
    // still rise and is never counted as turned down.
    if (!tripOn && level.current == 0.0f && level.target == 0.0f)
        return PathActivity::turnedDown;

    return PathActivity::running;
}

void OrvaneAudioProcessor::convolvePaths (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const auto set = static_cast<size_t> (activeSet.load());
    const auto tripOn = tripEnable->isOn();

    // A silent path skips its convolution, the costly part, but its engine still runs its switch and
    // rebuilds, so that a change made meanwhile is ready when the path is heard again. One that comes
    // back starts from a cleared history, so neither a stale tail nor its unconvolved input is heard,
    // and fades in with its smoother.
    std::array<PathActivity, numPaths> activity{};
    // Activity is decided once per block, so a path keeps the same treatment for every sample of
    // the block.
    for (size_t k = 0; k < numPaths; ++k)
    {
        activity[k] = getPathActivity (k, tripOn);
        auto& engine = engines[k][set];

        if (activity[k] != PathActivity::running)
        {
            engine.skip (numSamples);
            pathWasRunning[k] = false;
            continue;
        }

        if (!pathWasRunning[k])
        {
            // A path that has been silent has missed input, so its convolvers restart from silence
            // instead of playing history from before the gap.
            engine.resetConvolvers();
            pathWasRunning[k] = true;
        }

        if (numSamples > 0)
        {
            // Each engine works in place on its own buffer, so every path receives its own copy of
            // the same post-filter input.
            pathBuffers[k].copyFrom (0, 0, buffer, 0, 0, numSamples);
            pathBuffers[k].copyFrom (1, 0, buffer, 1, 0, numSamples);
        }
        engine.process (pathBuffers[k], numSamples);
    }

    const auto gain = static_cast<double> (pitchGain.load()) * static_cast<double> (pathSumLevel);
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        float l = 0.0f, r = 0.0f;
        for (size_t k = 0; k < numPaths; ++k)
        {
            if (tripOn)
                pathGains[k].setTarget (tripLfos[k].tick() * 0.5f + 0.5f);

            // Level ramps advance every sample, even for silent paths, so their values stay in
            // step with the parameters.
            const auto g = pathGains[k].getNext();

            // A switch that stands at 0 is held there, so that one turned on during the block fades
            // in from 0 with the next block; any other switch follows its parameter, heard or not.
            if (activity[k] == PathActivity::switchedOff)
                continue;

            const auto s = pathEnables[k]->getNextSmoothedValue();
            if (activity[k] == PathActivity::turnedDown)
                continue;

            const auto level = g * s;
            l += pathBuffers[k].getSample (0, i) * level;
            r += pathBuffers[k].getSample (1, i) * level;
        }
        // The sum replaces the buffer contents, so the pre-convolution signal is heard only
        // through the dry copy.
        left[i] = static_cast<float> (gain * static_cast<double> (l));
        right[i] = static_cast<float> (gain * static_cast<double> (r));
    }

    // For the window's display only, so no ordering with anything else is needed.
    for (size_t k = 0; k < numPaths; ++k)
        publishedPathGains[k].store (pathGains[k].current, std::memory_order_relaxed);
}

void OrvaneAudioProcessor::keepSwitchesMoving (int numSamples) noexcept
{
    // Nothing is heard, but the response-set switch and the engines' rebuilds go on as if it were, so
    // that the effect comes back as the parameters have left it instead of starting a rebuild then.
    updateImpulseSet();
    // The fade is advanced without being applied, so a switch underway reaches the same point it
    // would have if the audio had been heard.
    if (auto* fade = getSetFade())
        fade->advance (numSamples);

    const auto set = static_cast<size_t> (activeSet.load());
    for (size_t k = 0; k < numPaths; ++k)
    {
        // Skipping marks every path as not running, so each one restarts from cleared convolvers
        // when the effect comes back.
        engines[k][set].skip (numSamples);
        pathWasRunning[k] = false;
    }
}

zarnik::FadeRamp* OrvaneAudioProcessor::getSetFade() noexcept
{
    switch (setSwitchState.load())
    {
    case switchFadingOut:
    // While the new set loads, the fade-out stays selected, so the path sum is kept under it until
    // the fade-in begins.
    case switchLoading:
        return &setFadeOut;
    case switchFadingIn:
        return &setFadeIn;
    default:
        return nullptr;
    }
}

void OrvaneAudioProcessor::applySetFade (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (auto* fade = getSetFade())
        fade->apply (buffer, numSamples);
}

void OrvaneAudioProcessor::applySecondModulation (float* left, float* right, int numSamples) noexcept
{
    wobbles[1].process (left, right, numSamples);
    for (int i = 0; i < numSamples; ++i)
        vibratos[1].process (left[i], right[i]);
}

void OrvaneAudioProcessor::mixWetAndDry (float* left, float* right, int numSamples) noexcept
{
    // dryBuffer holds the input as copyDry saw it, before drive and with any hidden sample already
    // added.
    const auto* dryLeft = dryBuffer.getReadPointer (0);
    const auto* dryRight = dryBuffer.getReadPointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        // "Wet" and "Dry" are two independent gains, each smoothed per sample, not a single
        // crossfade: both at 1 add the full signals.
        const auto w = wet->getNextSmoothedValue();
        const auto d = dry->getNextSmoothedValue();
        left[i] = dryLeft[i] * d + w * left[i];
        right[i] = right[i] * w + dryRight[i] * d;
    }
}

void OrvaneAudioProcessor::applySoftClip (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // Each channel is clipped on its own, so a loud left side does not change the right.
        left[i] = softClipSample (left[i]);
        right[i] = softClipSample (right[i]);
    }
}
