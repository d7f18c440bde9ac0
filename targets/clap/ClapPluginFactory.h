#pragma once

#include "targets/clap/ClapPluginAdapter.h"
#include "targets/clap/abi/ClapAbi.h"

#include <atomic>

namespace orvane::clap
{

/**
    The plug-in factory of a CLAP library that offers one plug-in: it lists the one descriptor and
    creates a ClapPluginAdapter around a new processor, but only for the descriptor's id.

    A library defines one instance with static storage and its entry with makeEntry():

        ClapPluginFactory factory { descriptor, createProcessor };

        extern "C" __attribute__ ((visibility ("default")))
        const clap_plugin_entry_t clap_entry = makeEntry<factory>();

    The constructor is constexpr, so the instance needs no dynamic initialisation. Everything is
    thread-safe; create_plugin runs on the host's main thread as CLAP requires.
*/
class ClapPluginFactory
{
public:
    constexpr ClapPluginFactory (const clap_plugin_descriptor_t& descriptorIn,
                                 ClapPluginAdapter::ProcessorFactory createProcessorIn) noexcept
        : table{ getPluginCount, getPluginDescriptor, createPlugin }
        , descriptor (&descriptorIn)
        , createProcessor (createProcessorIn)
    {
    }

    ClapPluginFactory (const ClapPluginFactory&) = delete;
    ClapPluginFactory& operator= (const ClapPluginFactory&) = delete;

    /** The entry's init: counts the call; always succeeds. */
    bool initialise (const char* pluginPath) noexcept;

    /** The entry's deinit: balances one initialise. */
    void shutdown() noexcept;

    /** The entry's get_factory: this factory's table for the plug-in factory id, else nullptr. */
    const void* getFactory (const char* factoryId) const noexcept;

    /** The plug-in's descriptor. */
    const clap_plugin_descriptor_t& getDescriptor() const noexcept { return *descriptor; }

private:
    static uint32_t getPluginCount (const clap_plugin_factory_t* factory);
    static const clap_plugin_descriptor_t* getPluginDescriptor (const clap_plugin_factory_t* factory,
                                                                uint32_t index);
    static const clap_plugin_t* createPlugin (const clap_plugin_factory_t* factory, const clap_host_t* host,
                                              const char* pluginId);
    static const ClapPluginFactory& from (const clap_plugin_factory_t* factory) noexcept;

    // The table is the first member, so a pointer to it is a pointer to the factory.
    clap_plugin_factory_t table;
    const clap_plugin_descriptor_t* descriptor;
    ClapPluginAdapter::ProcessorFactory createProcessor;
    std::atomic<int> initialisations{ 0 };
};

/** A library's entry whose init, deinit and get_factory go to `factory`. Constant, so the entry needs
    no dynamic initialisation either. */
template <ClapPluginFactory& factory>
constexpr clap_plugin_entry_t makeEntry() noexcept
{
    return { kClapVersion, [] (const char* pluginPath) { return factory.initialise (pluginPath); },
             [] { factory.shutdown(); },
             [] (const char* factoryId) { return factory.getFactory (factoryId); } };
}

} // namespace orvane::clap
