// The CLAP library entry of Orvane: one plug-in, created only for its own id.

#include "targets/clap/ClapPluginFactory.h"

namespace
{

using namespace orvane::clap;

// The features list ends with nullptr, as the descriptor requires.
constexpr const char* kFeatures[] = { kClapFeatureAudioEffect, kClapFeatureReverb, kClapFeatureStereo,
                                      kClapFeatureMono, nullptr };

// The id here is what createPlugin compares a host's request against; the three empty strings are
// the URL fields.
constexpr clap_plugin_descriptor_t kDescriptor{
    kClapVersion,          "com.Zentrova.Orvane",     "Orvane", "Zentrova", "", "", "",
    ORVANE_VERSION_STRING, "Gong convolution effect", kFeatures
};

// The unique_ptr takes ownership of the raw pointer createPluginFilter returns.
std::unique_ptr<juce::AudioProcessor> createOrvaneProcessor()
{
    return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
}

// The constexpr constructor lets this static instance exist before any code runs, and makeEntry
// takes it as a template argument.
ClapPluginFactory factory{ kDescriptor, createOrvaneProcessor };

} // namespace

// C linkage and default visibility export the symbol unmangled, so a host can find it by the name
// clap_entry.
extern "C" __attribute__ ((visibility ("default"))) const clap_plugin_entry_t clap_entry =
    makeEntry<factory>();
