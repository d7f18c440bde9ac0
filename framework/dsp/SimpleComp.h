#pragma once

#include "framework/dsp/AttRelEnvelope.h"
#include "framework/dsp/EnvelopeDetector.h"
#include "framework/core/LinearRamp.h"

namespace zarnik
{

/**
    Feed-forward peak compressor with a stereo-linked side chain: the level above the threshold is
    followed in dB by the attack/release pair and turned into a gain reduction of
    over x (1 / ratio - 1) dB (the log-domain detector of Giannoulis, Massberg and Reiss, "Digital
    Dynamic Range Compressor Design - A Tutorial and Analysis", JAES 2012). A smoothed output gain
    follows.

    Built with a 0.05 ms attack and a 500 ms release at 44.1 kHz, threshold 0 dB and ratio 1 (no
    compression). No signal stage of the product uses it.

    Polymorphic value type: no allocation, no lock. setSampleRate runs while audio is stopped;
    the other functions on the audio thread.
*/
class SimpleComp : public AttRelEnvelope
{
public:
    SimpleComp() noexcept;

    /** Threshold in dB. */
    virtual void setThreshold (double db) noexcept { thresholdDb = db; }
    /** Ratio, 1 or more (1: no compression). */
    virtual void setRatio (double newRatio) noexcept { ratio = newRatio; }
    virtual double getThreshold() const noexcept { return thresholdDb; }
    virtual double getRatio() const noexcept { return ratio; }

    /** Clears the detector state. */
    virtual void initRuntime() noexcept { envelopeDb = detectorFloor; }

    /** Gives the output-gain smoother the rate and 10 ms, snapped, then sets both detectors' rate. */
    void setSampleRate (double hz) noexcept override;

    /** Target of the smoothed output gain (linear); it glides there over 10 ms once the rate is set. */
    void setOutputGain (float gain) noexcept { gainRamp.setTarget (gain); }

    /** Compresses one stereo sample in place. */
    void process (double& left, double& right) noexcept;

    /** Current gain reduction in dB (0 or negative). */
    double getGainReductionDb() const noexcept;

    /** Length of the output-gain smoother in samples. */
    int getGainSmoothingSteps() const noexcept { return gainRamp.steps; }

protected:
    /** Side-chain part shared with the RMS form: compresses a stereo sample by a key level (linear). */
    void applyGain (double key, double& left, double& right) noexcept;

    static constexpr double detectorFloor = 1.0e-25;

private:
    EnvelopeDetector fastDetector;
    double thresholdDb = 0.0;
    double ratio = 1.0;
    LinearRamp<float> gainRamp;
    double envelopeDb = detectorFloor;
};

} // namespace zarnik
