#pragma once

class OrvaneAudioProcessor;

namespace orvane::bench
{

/** True once the processor's workers are idle and none of its engines is loading or reshaping: the
    state a measurement starts from. Any thread. */
bool isSettled (const OrvaneAudioProcessor& processor);

} // namespace orvane::bench
