/*
 * push writes each sample at the write index and, for the first three slots, again at index plus
 * length; readAt counts back from the write index modulo length.
 */
#include "framework/dsp/DelayLine.h"

#include <algorithm>

namespace zarnik
{

DelayLine::DelayLine (int newLength)
{
    setSize (newLength);
}

void DelayLine::setSize (int newLength)
{
    length = std::max (1, newLength);
    buffer.assign (static_cast<std::size_t> (length + guardEntries), 0.0f);
    writeIndex = 0;
}

void DelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}

void DelayLine::push (float x) noexcept
{
    // Guards a default-constructed ring, which has no storage yet.
    if (length < 1)
        return;

    buffer[static_cast<std::size_t> (writeIndex)] = x;
    if (writeIndex < guardEntries)
        buffer[static_cast<std::size_t> (writeIndex + length)] = x;

    if (++writeIndex >= length)
        writeIndex = 0;
}

float DelayLine::readAt (int delay) const noexcept
{
    if (length < 1)
        return 0.0f;

    // Example: length 8, writeIndex 2, delay 5 gives -3 % 8 = -3, corrected to 5.
    auto index = (writeIndex - delay) % length;
    if (index < 0)
        index += length;
    return buffer[static_cast<std::size_t> (index)];
}

} // namespace zarnik
