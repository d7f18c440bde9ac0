#include "targets/vst2/Vst2EffectSlot.h"

#include <algorithm>
#include <chrono>

namespace orvane::vst2
{

namespace
{
// The audio thread stores its id on every block: that must take no lock.
static_assert (std::atomic<std::thread::id>::is_always_lock_free);
static_assert (std::atomic<std::uint32_t>::is_always_lock_free);

/** Pause between two looks of a waiting configuration call. */
constexpr auto configurationPollInterval = std::chrono::microseconds (50);
} // namespace

bool Vst2EffectSlot::claim (audioMasterCallback hostCallback) noexcept
{
    bool expected = false;
    if (!taken.compare_exchange_strong (expected, true))
        return false;

    // The state word is left alone: a block that a careless host starts with the pointer of an
    // effect already closed may still hold it, and clears only its own bit when it ends. Such a
    // block finds no effect here and touches none of the plain fields.
    mains = Mains::neverSwitched;
    announcedBlockSize = jucesInitialBlockSize;
    longestPiece = jucesInitialBlockSize;
    rateRefused = false;
    host.store (hostCallback);
    return true;
}

void Vst2EffectSlot::open (AEffect* newEffect) noexcept
{
    numOutputs.store (newEffect->numOutputs);
    effect.store (newEffect);
}

void Vst2EffectSlot::letGoOfEffect() noexcept
{
    effect.store (nullptr);
}

void Vst2EffectSlot::release() noexcept
{
    effect.store (nullptr);
    host.store (nullptr);
    taken.store (false);
}

bool Vst2EffectSlot::holds (const AEffect* candidate) const noexcept
{
    return candidate != nullptr && effect.load() == candidate;
}

bool Vst2EffectSlot::tryBeginBlock() noexcept
{
    auto expected = std::uint32_t{ 0 };
    if (!state.compare_exchange_strong (expected, blockRunning))
        return false;

    blockThread.store (std::this_thread::get_id());
    return true;
}

void Vst2EffectSlot::endBlock() noexcept
{
    // Cleared before the block ends, so that no thread ever finds its own id left from an earlier
    // block while another thread's block runs.
    blockThread.store (std::thread::id{});
    state.fetch_and (~blockRunning);
}

void Vst2EffectSlot::beginConfiguration() noexcept
{
    for (auto now = state.load();;)
    {
        if ((now & configuring) == 0 && state.compare_exchange_weak (now, now | configuring))
            break;

        std::this_thread::sleep_for (configurationPollInterval);
        now = state.load();
    }

    while ((state.load() & blockRunning) != 0)
        std::this_thread::sleep_for (configurationPollInterval);

    configurationThread.store (std::this_thread::get_id());
}

void Vst2EffectSlot::endConfiguration() noexcept
{
    configurationThread.store (std::thread::id{});
    state.fetch_and (~configuring);
}

bool Vst2EffectSlot::isInBlockOnThisThread() const noexcept
{
    return blockThread.load() == std::this_thread::get_id();
}

bool Vst2EffectSlot::isConfiguringOnThisThread() const noexcept
{
    return configurationThread.load() == std::this_thread::get_id();
}

void Vst2EffectSlot::announceBlockSize (int samples) noexcept
{
    announcedBlockSize = samples;
    if (mains == Mains::on)
        longestPiece = std::min (longestPiece, samples);
}

void Vst2EffectSlot::switchMains (bool on) noexcept
{
    mains = on ? Mains::on : Mains::off;
    if (on)
        longestPiece = announcedBlockSize;
}

VstIntPtr Vst2EffectSlot::callHost (AEffect* caller, int opcode, int index, VstIntPtr value, void* ptr,
                                    float opt) noexcept
{
    const auto hostCallback = host.load();
    if (hostCallback == nullptr)
        return 0;

    if (opcode == audioMasterGetTime && isInBlockOnThisThread())
        return pieceTime.getTime (hostCallback, caller, index, value, ptr, opt);

    return hostCallback (caller, opcode, index, value, ptr, opt);
}

bool Vst2EffectSlot::startBlockRun() noexcept
{
    if (rateRefused || mains == Mains::off)
        return false;

    if (mains == Mains::neverSwitched)
        switchMains (true);

    return true;
}

} // namespace orvane::vst2
