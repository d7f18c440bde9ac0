/*
 * Gives JUCE's wrapper a host time for each piece of a host block. startPiece must run before
 * every call into the wrapper: at sample 0 it forgets the kept answer, so getTime passes the
 * host's own answer through and keeps a copy. Later pieces get that copy advanced by advance and
 * written into pieceTime.
 */
#include "targets/vst2/Vst2PieceTime.h"

#include <cmath>

namespace orvane::vst2
{

namespace
{
constexpr double nanosecondsPerSecond = 1.0e9;
constexpr double secondsPerMinute = 60.0;
/** A time signature's bar holds numerator / denominator whole notes of four quarter notes each. */
constexpr double quartersPerWholeNote = 4.0;

bool has (const VstTimeInfo& time, int flag) noexcept
{
    return (time.flags & flag) != 0;
}
} // namespace

void Vst2PieceTime::startPiece (int samplesBefore) noexcept
{
    samplesBeforePiece = samplesBefore;
    if (samplesBefore == 0)
        blockStartKnown = false;
}

VstIntPtr Vst2PieceTime::getTime (audioMasterCallback host, AEffect* effect, int index, VstIntPtr value,
                                  void* ptr, float opt) noexcept
{
    // A later piece asks the host itself when no answer was kept yet, for example when the wrapper
    // did not ask during the first piece. The host still answers with its block's start, so that
    // answer is kept and advanced as usual.
    if (samplesBeforePiece == 0 || !blockStartKnown)
    {
        const auto answer = host (effect, audioMasterGetTime, index, value, ptr, opt);
        const auto* time = reinterpret_cast<const VstTimeInfo*> (answer);
        // A null answer passes through and nothing is kept, so the next piece asks again.
        if (time == nullptr)
            return answer;

        blockStart = *time;
        blockStartKnown = true;
        if (samplesBeforePiece == 0)
            return answer;
    }

    pieceTime = advance (blockStart, samplesBeforePiece);
    return reinterpret_cast<VstIntPtr> (&pieceTime);
}

VstTimeInfo Vst2PieceTime::advance (const VstTimeInfo& start, int samples) noexcept
{
    auto time = start;
    time.flags &= ~(kVstTransportChanged | kVstClockValid);

    // JUCE's wrapper reads no position from a time without a rate.
    if (!(start.sampleRate > 0.0))
        return time;

    // E.g. 256 samples at 48000 Hz are about 0.00533 s; at tempo 120 the musical position then
    // moves on by 0.00533 * 120 / 60, about 0.0107 quarters.
    const auto seconds = (double)samples / start.sampleRate;
    if (has (start, kVstNanosValid))
        time.nanoSeconds += seconds * nanosecondsPerSecond;

    // A stopped host answers the same position for every block.
    if (!has (start, kVstTransportPlaying) && !has (start, kVstTransportRecording))
        return time;

    time.samplePos += (double)samples;

    if (!has (start, kVstPpqPosValid))
        return time;

    if (!has (start, kVstTempoValid))
    {
        time.flags &= ~(kVstPpqPosValid | kVstBarsValid);
        return time;
    }

    time.ppqPos += seconds * start.tempo / secondsPerMinute;

    if (has (start, kVstBarsValid) && has (start, kVstTimeSigValid) && start.timeSigNumerator > 0 &&
        start.timeSigDenominator > 0)
    {
        const auto barQuarters =
            quartersPerWholeNote * (double)start.timeSigNumerator / (double)start.timeSigDenominator;
        // E.g. in 4/4 a bar is 4 quarters: with the last bar start at 8 and ppqPos advanced to
        // 12.5, floor(4.5 / 4) is 1 and the bar start moves to 12. A count of zero or less leaves
        // it.
        const auto barsPassed = std::floor ((time.ppqPos - start.barStartPos) / barQuarters);
        if (barsPassed > 0.0)
            time.barStartPos += barsPassed * barQuarters;
    }

    return time;
}

} // namespace orvane::vst2
