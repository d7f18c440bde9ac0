/*
 * Serves the CLAP entry and factory calls for a single plug-in. getFactory hands out the embedded
 * function table, and the table's static callbacks recover the owning factory from that table
 * pointer. From there they list the one descriptor and create an adapter only when the requested
 * id matches. initialise and shutdown keep an atomic count of entry init and deinit calls.
 */
#include "targets/clap/ClapPluginFactory.h"

#include <cstring>
#include <type_traits>

namespace orvane::clap
{

// Standard layout puts the first member at the object's address, which is what lets from() cast a
// table pointer back to its factory.
static_assert (std::is_standard_layout_v<ClapPluginFactory>,
               "the table must be reachable as the first member");

bool ClapPluginFactory::initialise (const char*) noexcept
{
    // The plug-in path is ignored; the count is all init records.
    ++initialisations;
    return true;
}

void ClapPluginFactory::shutdown() noexcept
{
    // A deinit with no matching init trips this debug assertion.
    jassert (initialisations > 0);
    --initialisations;
}

const void* ClapPluginFactory::getFactory (const char* factoryId) const noexcept
{
    // The null check comes first because strcmp on nullptr is undefined; any other factory id
    // yields nullptr.
    if (factoryId != nullptr && std::strcmp (factoryId, kClapPluginFactoryId) == 0)
        return &table;
    return nullptr;
}

const ClapPluginFactory& ClapPluginFactory::from (const clap_plugin_factory_t* factory) noexcept
{
    // Valid only for pointers that getFactory returned, which point at a factory's first member.
    return *reinterpret_cast<const ClapPluginFactory*> (factory);
}

uint32_t ClapPluginFactory::getPluginCount (const clap_plugin_factory_t* factory)
{
    return factory != nullptr ? 1u : 0u;
}

const clap_plugin_descriptor_t* ClapPluginFactory::getPluginDescriptor (const clap_plugin_factory_t* factory,
                                                                        uint32_t index)
{
    // Only index 0 exists, matching the count of 1.
    if (factory == nullptr || index != 0)
        return nullptr;
    return from (factory).descriptor;
}

const clap_plugin_t* ClapPluginFactory::createPlugin (const clap_plugin_factory_t* factory,
                                                      const clap_host_t* host, const char* pluginId)
{
    if (factory == nullptr || pluginId == nullptr)
        return nullptr;

    const auto& self = from (factory);
    // A host asking for any other id gets nullptr and no processor is made.
    if (std::strcmp (pluginId, self.descriptor->id) != 0)
        return nullptr;

    return ClapPluginAdapter::create (host, self.descriptor, self.createProcessor);
}

} // namespace orvane::clap
