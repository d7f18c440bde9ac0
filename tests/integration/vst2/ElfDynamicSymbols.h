#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace orvane::test
{

/**
    What a 64-bit ELF shared object offers its loader, read straight from the file: the names of the
    symbols it defines and exports (global or weak, not undefined) and the DT_FLAGS_1 word of its
    dynamic section. Written for the deliverable's link checks; it reads only what those need.
*/
class ElfDynamicSymbols
{
public:
    /** Reads the file; see isValid() and getError(). */
    explicit ElfDynamicSymbols (const std::string& path);

    bool isValid() const noexcept { return error.empty(); }
    const std::string& getError() const noexcept { return error; }

    /** Names of the defined global and weak symbols of .dynsym. */
    const std::set<std::string>& getExportedSymbols() const noexcept { return exported; }

    /** DT_FLAGS_1 (DF_1_NODELETE and others), 0 when absent. */
    std::uint64_t getFlags1() const noexcept { return flags1; }

private:
    std::set<std::string> exported;
    std::uint64_t flags1 = 0;
    std::string error;
};

} // namespace orvane::test
