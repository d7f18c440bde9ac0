#pragma once

namespace zarnik
{

/**
    One-pole time-constant holder of the compressor family: coefficient e^(-1000 / (ms x rate)), so a
    step is covered to 1 - 1/e in the time constant.

    Polymorphic value type: no allocation, no lock; runs on the thread that owns it.
*/
class EnvelopeDetector
{
public:
    /** A detector with a time constant in ms at a sample rate in Hz. */
    EnvelopeDetector (double timeConstantMs, double sampleRate) noexcept;
    virtual ~EnvelopeDetector() = default;

    EnvelopeDetector (const EnvelopeDetector&) = default;
    EnvelopeDetector& operator= (const EnvelopeDetector&) = default;

    /** Stores the time constant in ms and recomputes the coefficient. */
    virtual void setTimeConstant (double ms) noexcept;
    virtual double getTimeConstant() const noexcept { return timeConstantMs; }

    /** Stores the sample rate in Hz and recomputes the coefficient. */
    virtual void setSampleRate (double hz) noexcept;
    virtual double getSampleRate() const noexcept { return sampleRate; }

    /** The one-pole coefficient. */
    double getCoefficient() const noexcept { return coefficient; }

    /** One step of the one-pole: state moves towards input by 1 - coefficient of the distance. */
    void run (double input, double& state) const noexcept { state = input + coefficient * (state - input); }

protected:
    /** Recomputes the coefficient from the time constant and the sample rate. */
    virtual void setCoefficient() noexcept;

private:
    double sampleRate;
    double timeConstantMs;
    double coefficient = 0.0;
};

} // namespace zarnik
