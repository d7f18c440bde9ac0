#pragma once

#include "targets/clap/abi/ClapAbi.h"

#include <juce_core/juce_core.h>

namespace orvane::host
{

/** A copy of a CLAP plug-in descriptor's fields, for listing and printing. */
struct ClapDescriptorInfo
{
    juce::String id;
    juce::String name;
    juce::String vendor;
    juce::String url;
    juce::String manualUrl;
    juce::String supportUrl;
    juce::String version;
    juce::String description;
    juce::StringArray features;
    /** The CLAP version the plug-in was built against, as "major.minor.revision". */
    juce::String clapVersion;

    /** Copies @p descriptor; null strings become empty ones. */
    static ClapDescriptorInfo from (const orvane::clap::clap_plugin_descriptor_t& descriptor)
    {
        const auto text = [] (const char* s)
        { return s != nullptr ? juce::String::fromUTF8 (s) : juce::String(); };

        ClapDescriptorInfo info;
        info.id = text (descriptor.id);
        info.name = text (descriptor.name);
        info.vendor = text (descriptor.vendor);
        info.url = text (descriptor.url);
        info.manualUrl = text (descriptor.manual_url);
        info.supportUrl = text (descriptor.support_url);
        info.version = text (descriptor.version);
        info.description = text (descriptor.description);

        if (descriptor.features != nullptr)
            for (auto* const* feature = descriptor.features; *feature != nullptr; ++feature)
                info.features.add (text (*feature));

        info.clapVersion = juce::String (descriptor.clap_version.major) + "." +
                           juce::String (descriptor.clap_version.minor) + "." +
                           juce::String (descriptor.clap_version.revision);
        return info;
    }
};

} // namespace orvane::host
