/*
 * Loads a whole ELF file into memory and walks its section headers, collecting exported symbol
 * names from each dynamic symbol table and the DT_FLAGS_1 value from each dynamic section.
 * Fixed-size headers, symbols and entries are copied out through readAt. A failed header or symbol
 * read sets error and ends the constructor early, keeping whatever names were already collected.
 */
#include "tests/integration/vst2/ElfDynamicSymbols.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace orvane::test
{

namespace
{
template <typename T>
bool readAt (const std::vector<char>& bytes, std::uint64_t offset, T& value)
{
    // Written as a subtraction after the offset check so that offset plus sizeof (T) cannot
    // overflow.
    if (offset > bytes.size() || bytes.size() - offset < sizeof (T))
        return false;

    std::memcpy (&value, bytes.data() + offset, sizeof (T));
    return true;
}
} // namespace

ElfDynamicSymbols::ElfDynamicSymbols (const std::string& path)
{
    std::ifstream file (path, std::ios::binary | std::ios::ate);
    // When the file cannot be opened the buffer stays empty, the header read then fails, and the
    // result is the not-ELF error.
    std::vector<char> bytes (file ? (std::size_t)file.tellg() : 0u);
    file.seekg (0);
    file.read (bytes.data(), (std::streamsize)bytes.size());

    Elf64_Ehdr header{};
    if (!readAt (bytes, 0, header) || std::memcmp (header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64)
    {
        error = path + " is not a 64-bit ELF file";
        return;
    }

    std::vector<Elf64_Shdr> sections (header.e_shnum);
    for (std::size_t i = 0; i < sections.size(); ++i)
    {
        // Headers are stepped by e_shentsize from e_shoff; with e_shnum 0 there are no sections,
        // so the no-symbol-table error follows.
        if (!readAt (bytes, header.e_shoff + i * header.e_shentsize, sections[i]))
        {
            error = "truncated section headers";
            return;
        }
    }

    bool sawSymbols = false;

    for (const auto& section : sections)
    {
        // sh_link names the string table of the symbols; an out-of-range link or a zero entry size
        // skips the section instead of indexing sections out of bounds.
        if (section.sh_type == SHT_DYNSYM && section.sh_link < sections.size() && section.sh_entsize > 0)
        {
            sawSymbols = true;
            const auto& names = sections[section.sh_link];

            for (std::uint64_t offset = 0; offset + section.sh_entsize <= section.sh_size;
                 offset += section.sh_entsize)
            {
                Elf64_Sym symbol{};
                if (!readAt (bytes, section.sh_offset + offset, symbol))
                {
                    error = "truncated .dynsym";
                    return;
                }

                const auto binding = ELF64_ST_BIND (symbol.st_info);
                // Keeps only defined global or weak symbols whose name offset lies inside the
                // string table.
                if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK) ||
                    symbol.st_name >= names.sh_size)
                    continue;

                const auto* name = bytes.data() + names.sh_offset + symbol.st_name;
                // strnlen caps the name at the end of the string table, so an unterminated last
                // name is cut there.
                exported.insert (std::string (name, strnlen (name, names.sh_size - symbol.st_name)));
            }
        }

        if (section.sh_type == SHT_DYNAMIC && section.sh_entsize > 0)
        {
            for (std::uint64_t offset = 0; offset + section.sh_entsize <= section.sh_size;
                 offset += section.sh_entsize)
            {
                Elf64_Dyn entry{};
                // Entries that fail to read are skipped without an error; if DT_FLAGS_1 appears
                // twice, the later one wins.
                if (readAt (bytes, section.sh_offset + offset, entry) && entry.d_tag == DT_FLAGS_1)
                    flags1 = entry.d_un.d_val;
            }
        }
    }

    if (!sawSymbols)
        error = path + " has no dynamic symbol table";
}

} // namespace orvane::test
