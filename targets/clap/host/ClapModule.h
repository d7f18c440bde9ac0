#pragma once

#include "targets/clap/abi/ClapAbi.h"
#include "targets/clap/host/ClapDescriptorInfo.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace orvane::host
{

/**
    A loaded CLAP library: the shared object, its clap_entry (initialised once while loaded) and its
    plug-in factory.

    Libraries are shared: opening a file that is already open returns the same module. The library
    is de-initialised and closed when the last shared pointer to it goes, so every plug-in instance
    keeps a pointer to its module.

    Main thread only (CLAP requires entry init and deinit there).
*/
class ClapModule
{
public:
    /** Loads @p file, or returns the module already loaded from it. Returns nullptr and sets @p error
        when the file cannot be loaded, exports no clap_entry, has an incompatible CLAP version, fails
        to initialise or offers no plug-in factory. */
    static std::shared_ptr<ClapModule> open (const juce::File& file, juce::String& error);

    /** Calls the entry's deinit and closes the library. */
    ~ClapModule();

    ClapModule (const ClapModule&) = delete;
    ClapModule& operator= (const ClapModule&) = delete;

    /** The library file. */
    const juce::File& getFile() const noexcept { return file; }

    /** The library's entry table. */
    const orvane::clap::clap_plugin_entry_t& getEntry() const noexcept { return *entry; }

    /** The library's plug-in factory. */
    const orvane::clap::clap_plugin_factory_t& getFactory() const noexcept { return *factory; }

    /** The descriptors of every plug-in the factory offers. */
    std::vector<ClapDescriptorInfo> getDescriptors() const;

    /** The factory's descriptor with id @p pluginId, or nullptr. */
    const orvane::clap::clap_plugin_descriptor_t* findDescriptor (const juce::String& pluginId) const;

private:
    ClapModule (const juce::File& file, void* handle, const orvane::clap::clap_plugin_entry_t* entry,
                const orvane::clap::clap_plugin_factory_t* factory);

    juce::File file;
    void* handle = nullptr;
    const orvane::clap::clap_plugin_entry_t* entry = nullptr;
    const orvane::clap::clap_plugin_factory_t* factory = nullptr;
};

} // namespace orvane::host
