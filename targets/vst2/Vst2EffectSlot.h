#pragma once

// fst's header has a stray semicolon, which this project's warning level would reject.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wextra-semi"
#include <pluginterfaces/vst2.x/aeffectx.h>
#pragma GCC diagnostic pop

#include "targets/vst2/Vst2PieceTime.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace orvane::vst2
{

/**
    What the entry layer keeps for one effect: the host's callback, who runs in it now (a block, a
    configuration call), and the state of the effect as the layer has passed it on to JUCE's wrapper
    (switched on or off, the block size in force, whether the host's rate was refused).

    Exclusion: a block and a configuration call (effMainsChanged, effSetBlockSize, effSetSampleRate,
    effSetSpeakerArrangement, effSetProcessPrecision, effClose) never run at the same time, nor do two
    configuration calls. The audio thread never waits: a block that meets a configuration call in
    progress does not run (tryBeginBlock returns false). A configuration call waits for a running
    block to end and for another configuration call to end, sleeping 50 microseconds between looks;
    a block lasts at most a few milliseconds, a configuration as long as JUCE's prepareToPlay.

    Lifetime: a slot is claimed before JUCE's client creates the effect (JUCE is given the slot's
    host callback), opened with the effect, lets go of it inside effClose's configuration call before
    JUCE's wrapper deletes it, and is released after. Whether the slot holds an effect is only
    meaningful to a block or a configuration call that has begun: the effect cannot go before it
    ends. The output count stays after the effect has gone, so that a block can be silenced without
    reading the effect.

    Everything but the atomic fields is plain data: written only inside a configuration call or
    a block of an effect the slot holds, or while claiming (when it holds none), and read only
    inside one, so the atomic operations on the state word and the effect order every access.

    Static storage, constant-initialised, nothing to destroy at the process's exit.
*/
class Vst2EffectSlot
{
public:
    /** Whether the host has switched the effect on (effMainsChanged 1) or off since it was made. */
    enum class Mains
    {
        neverSwitched,
        on,
        off
    };

    /** JUCE's VST 2.4 wrapper starts with this block size until a host sets one. */
    static constexpr int jucesInitialBlockSize = 1024;

    /** Takes this slot for a new effect whose host calls back through @p hostCallback, or returns
        false when another effect holds it. The slot is set back to its initial state, apart from
        the state word and the output count, which a block begun with a closed effect's pointer may
        still use. Any thread. */
    bool claim (audioMasterCallback hostCallback) noexcept;

    /** The effect this slot serves from now on; its calls are passed on after this. */
    void open (AEffect* effect) noexcept;

    /** Inside effClose's configuration call, before JUCE's wrapper deletes the effect: no block or
        configuration call that begins from now on finds it. */
    void letGoOfEffect() noexcept;

    /** After effClose: the slot serves no effect any more (calls naming it are refused, the host
        callback answers 0) and may be claimed again. */
    void release() noexcept;

    /** Whether this slot serves @p effect. Any thread; no waiting. The answer holds only for a
        block or a configuration call that has begun: otherwise effClose may end just after. */
    bool holds (const AEffect* effect) const noexcept;

    /** The output count of the effect this slot was last opened with (0 before the first), for
        silencing a block without reading the effect. Any thread; no waiting. */
    int getNumOutputs() const noexcept { return numOutputs.load(); }

    /** Audio thread: starts a block unless a configuration call or another block is in progress.
        Never waits. On true, endBlock must follow; whether the slot holds the effect is to be
        asked after this. */
    bool tryBeginBlock() noexcept;
    void endBlock() noexcept;

    /** Host threads: waits until no other configuration call and no block runs, then holds both
        off until endConfiguration. */
    void beginConfiguration() noexcept;
    void endConfiguration() noexcept;

    /** Whether the calling thread is inside a block of this effect, or inside a configuration call
        of it: a host that calls again from a host callback made there would otherwise wait for
        itself. Any thread; no waiting. */
    bool isInBlockOnThisThread() const noexcept;
    bool isConfiguringOnThisThread() const noexcept;

    /** The host announced blocks of at most @p samples (already within the accepted range). JUCE's
        wrapper prepares with it at the next switch-on, and sizes its temporary channels with the
        size in force when it first needs them, so a size announced while the effect is on can
        only lower the longest piece. Inside a configuration call. */
    void announceBlockSize (int samples) noexcept;

    /** The host switched the effect on or off. Switching on prepares the processor with the block
        size announced last, which becomes the longest piece. Inside a configuration call. */
    void switchMains (bool on) noexcept;

    /** Whether blocks may reach JUCE's wrapper: the effect is on, or has never been switched (JUCE's
        wrapper then switches itself on in its first block, with the size announced last), and the
        host's last rate was accepted. After switching off, JUCE's wrapper has freed its channel
        lists, and a block would write through them. Inside a block; marks the effect on when JUCE
        switches itself on. */
    bool startBlockRun() noexcept;

    /** The longest piece of a host block that JUCE's wrapper may get: no longer than the processor
        and the wrapper's temporary channels were prepared for. At least 1. Inside a block. */
    int getLongestPiece() const noexcept { return longestPiece; }

    /** The next call into JUCE's wrapper processes from @p samplesBefore samples into the host's
        block (0 for its first piece). Inside a block. */
    void startPiece (int samplesBefore) noexcept { pieceTime.startPiece (samplesBefore); }

    /** The host callback JUCE's wrapper was given: passes every call on to the host, except a time
        query (audioMasterGetTime) made inside a block of this effect on the block's thread, which
        gets the host's time at the piece's start (Vst2PieceTime). Answers 0 while the slot is not
        claimed. Any thread, also while JUCE's client creates the effect; does not wait itself. */
    VstIntPtr callHost (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr,
                        float opt) noexcept;

    /** Whether the host's last rate was refused; the effect then stays silent until it sets one that
        is accepted. Inside a configuration call. */
    void setRateRefused (bool refused) noexcept { rateRefused = refused; }

private:
    static constexpr std::uint32_t blockRunning = 1u;
    static constexpr std::uint32_t configuring = 2u;

    std::atomic<bool> taken{ false };
    std::atomic<audioMasterCallback> host{ nullptr };
    std::atomic<AEffect*> effect{ nullptr };
    std::atomic<int> numOutputs{ 0 };
    std::atomic<std::uint32_t> state{ 0 };
    /** The thread inside a block, and the thread inside a configuration call; none outside them. */
    std::atomic<std::thread::id> blockThread{};
    std::atomic<std::thread::id> configurationThread{};

    Mains mains = Mains::neverSwitched;
    int announcedBlockSize = jucesInitialBlockSize;
    int longestPiece = jucesInitialBlockSize;
    bool rateRefused = false;
    Vst2PieceTime pieceTime;
};

} // namespace orvane::vst2
