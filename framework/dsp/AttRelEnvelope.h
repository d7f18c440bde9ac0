#pragma once

#include "framework/dsp/EnvelopeDetector.h"

namespace zarnik
{

/**
    Attack and release pair of the compressor family: two EnvelopeDetectors, the attack one used while
    the input rises above the state and the release one otherwise.

    Polymorphic value type: no allocation, no lock; runs on the thread that owns it.
*/
class AttRelEnvelope
{
public:
    /** Attack and release time constants in ms at a sample rate in Hz. */
    AttRelEnvelope (double attackMs, double releaseMs, double sampleRate) noexcept;
    virtual ~AttRelEnvelope() = default;

    AttRelEnvelope (const AttRelEnvelope&) = default;
    AttRelEnvelope& operator= (const AttRelEnvelope&) = default;

    virtual void setAttack (double ms) noexcept;
    virtual double getAttack() const noexcept { return attack.getTimeConstant(); }
    virtual void setRelease (double ms) noexcept;
    virtual double getRelease() const noexcept { return release.getTimeConstant(); }

    /** Sets the rate of both detectors. */
    virtual void setSampleRate (double hz) noexcept;
    /** The attack detector's rate. */
    virtual double getSampleRate() const noexcept { return attack.getSampleRate(); }

    /** One step towards input: attack coefficient when input is above state, release otherwise. */
    void run (double input, double& state) const noexcept
    {
        if (input > state)
            attack.run (input, state);
        else
            release.run (input, state);
    }

    double getAttackCoefficient() const noexcept { return attack.getCoefficient(); }
    double getReleaseCoefficient() const noexcept { return release.getCoefficient(); }

private:
    EnvelopeDetector attack;
    EnvelopeDetector release;
};

} // namespace zarnik
