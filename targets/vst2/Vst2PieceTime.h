#pragma once

// fst's header has a stray semicolon, which this project's warning level would reject.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wextra-semi"
#include <pluginterfaces/vst2.x/aeffectx.h>
#pragma GCC diagnostic pop

namespace orvane::vst2
{

/**
    The host's time for each piece of a host block that the entry layer hands to JUCE's wrapper in
    pieces. The wrapper asks the host for its time (audioMasterGetTime) at the start of every call,
    and the host answers with the time of its block's start every time; a piece that starts later
    in the block gets a copy of that answer advanced by the samples before it, so that the
    processor sees the time move on as it would in blocks of the piece's size.

    The first answer in a block is kept; later pieces get a copy of it with the sample position
    advanced, and where the host gave a tempo, the musical position too (the last bar start moves
    on with it when the host gave a time signature; without a tempo the musical position is left
    out, since it cannot be advanced). The system time (nanoSeconds) moves on by the same span;
    "transport changed" and the MIDI clock distance, which a copy cannot keep true, are left out.
    Loop points, time signature, tempo and SMPTE fields are the host's.

    Audio thread only, inside a block of one effect; no allocation, no lock, no waiting. Plain
    data: the block's thread is the only one that touches it.
*/
class Vst2PieceTime
{
public:
    /** The next call to JUCE's wrapper processes from @p samplesBefore samples into the host's
        block; 0 starts a new block, which forgets the last block's time. */
    void startPiece (int samplesBefore) noexcept;

    /** JUCE's wrapper asks for the time (audioMasterGetTime, the arguments as it passed them):
        the host's own answer at a block's start, otherwise the advanced copy. The answer points at
        storage of this object, valid until the next piece starts. */
    VstIntPtr getTime (audioMasterCallback host, AEffect* effect, int index, VstIntPtr value, void* ptr,
                       float opt) noexcept;

    /** @p start advanced by @p samples samples, as described above. */
    static VstTimeInfo advance (const VstTimeInfo& start, int samples) noexcept;

private:
    VstTimeInfo blockStart{};
    VstTimeInfo pieceTime{};
    int samplesBeforePiece = 0;
    bool blockStartKnown = false;
};

} // namespace orvane::vst2
