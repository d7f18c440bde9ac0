#include "framework/core/OutsideXml.h"

#include "framework/core/StrictUtf8.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zarnik
{

namespace
{

constexpr std::string_view byteOrderMark{ "\xef\xbb\xbf" };
constexpr std::string_view declarationStart{ "<?xml" };
constexpr std::string_view instructionStart{ "<?" };
constexpr std::string_view instructionEnd{ "?>" };
constexpr std::string_view documentTypeStart{ "<!doctype" };
constexpr std::string_view commentStart{ "<!--" };
constexpr std::string_view commentEnd{ "-->" };
constexpr std::string_view cdataStart{ "<![CDATA[" };
constexpr std::string_view cdataEnd{ "]]>" };
constexpr std::string_view endTagStart{ "</" };
constexpr std::string_view emptyTagEnd{ "/>" };
constexpr std::string_view markupDeclarationStart{ "<!" };
constexpr std::string_view referenceStart{ "&#" };
constexpr std::string_view namedEntities[] = { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" };

/** The digits JUCE's parser reads in a numeric reference before it gives up on it. */
constexpr int maxDecimalDigits = 12;
constexpr int maxHexDigits = 8;
constexpr int decimalBase = 10;
constexpr int hexBase = 16;
constexpr std::uint64_t lastCodePoint = 0x10ffff;
constexpr std::uint64_t firstSurrogate = 0xd800;
constexpr std::uint64_t lastSurrogate = 0xdfff;

bool isScalarValue (std::uint64_t codePoint) noexcept
{
    return codePoint != 0 && codePoint <= lastCodePoint &&
           (codePoint < firstSurrogate || codePoint > lastSurrogate);
}

/** The whitespace JUCE's parser skips between markup when it reads byte by byte: blank, tab, line
    feed, vertical tab, form feed, carriage return. */
bool isSpace (char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/** The ASCII characters JUCE's parser takes into a tag or attribute name. Beyond ASCII it asks the
    C library, whose answer depends on the host's locale, so names are held to ASCII here. */
bool isNameCharacter (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ':' || c == '.';
}

int digitValue (char c, int base) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (base == hexBase && c >= 'a' && c <= 'f')
        return c - 'a' + decimalBase;
    if (base == hexBase && c >= 'A' && c <= 'F')
        return c - 'A' + decimalBase;
    return -1;
}

/** Whether the text has no processing instruction after its opening XML declaration and no
    document type, in any letter case. */
bool hasOnlyPlainMarkup (std::string_view text)
{
    auto body = text.substr (std::min (text.size(), text.find_first_not_of (" \t\n\v\f\r")));

    std::size_t searchFrom = 0;
    if (body.substr (0, declarationStart.size()) == declarationStart)
    {
        searchFrom = body.find (instructionEnd);
        if (searchFrom == std::string_view::npos)
            return false;
    }
    if (body.find (instructionStart, searchFrom) != std::string_view::npos)
        return false;

    const auto matchesIgnoringCase = [] (char a, char b) {
        return std::tolower (static_cast<unsigned char> (a)) == std::tolower (static_cast<unsigned char> (b));
    };
    return std::search (body.begin(), body.end(), documentTypeStart.begin(), documentTypeStart.end(),
                        matchesIgnoringCase) == body.end();
}

/**
    Follows the markup of a text as JUCE's parser (juce::XmlDocument) takes it, without recursion,
    and tells whether the text keeps to the plain form and the limits that parseOutsideXml asks for.
    Wherever JUCE's parser would read the text in a way this scan does not follow (a name character
    beyond ASCII, whitespace between '<' and a tag name, an unknown entity, whose text JUCE parses
    again as markup), the text is refused, so that the depth counted here is never less than the
    depth JUCE's parser reaches.
*/
class MarkupScan
{
public:
    explicit MarkupScan (std::string_view textToScan)
        : text (textToScan)
    {
        // Never holds more than one name beyond the limit, so it is never rehashed.
        names.reserve (static_cast<std::size_t> (maxOutsideXmlNames) + 1);
    }

    bool keepsToPlainForm()
    {
        skipSpace();
        if (startsWith (declarationStart))
        {
            const auto end = text.find (instructionEnd, position);
            if (end == std::string_view::npos)
                return false;
            position = end + instructionEnd.size();
        }

        for (;;)
        {
            skipSpace();
            if (!startsWith (commentStart))
                break;
            if (!skipPast (commentEnd, commentStart.size()))
                return false;
        }

        if (!startsWith ("<"))
            return false;

        return readElements();
    }

private:
    /** Reads the root element and everything inside it; returns at the root's end. */
    bool readElements()
    {
        int depth = 0;

        for (;;)
        {
            // At the '<' of a start tag.
            const auto opened = readStartTag();
            if (!opened.has_value())
                return false;
            if (*opened && ++depth > maxOutsideXmlDepth)
                return false;
            if (depth == 0)
                return true;

            // Content up to the next start tag, or up to the root's end.
            for (;;)
            {
                if (position >= text.size())
                    return false;

                const auto c = text[position];
                if (c == '&')
                {
                    if (!readReference())
                        return false;
                    continue;
                }
                if (c != '<')
                {
                    ++position;
                    continue;
                }

                if (startsWith (commentStart))
                {
                    if (!skipPast (commentEnd, commentStart.size()))
                        return false;
                }
                else if (startsWith (cdataStart))
                {
                    if (!skipPast (cdataEnd, cdataStart.size()))
                        return false;
                }
                else if (startsWith (endTagStart))
                {
                    // JUCE's parser skips to the next '>' without reading the name.
                    if (!skipPast (">", endTagStart.size()))
                        return false;
                    if (--depth == 0)
                        return true;
                }
                else if (startsWith (instructionStart) || startsWith (markupDeclarationStart))
                {
                    return false;
                }
                else
                {
                    break;
                }
            }
        }
    }

    /** Reads a start tag with its attributes. True when the element has content (it ends in '>'),
        false when it is empty (it ends in "/>"), nothing when the tag is refused. */
    std::optional<bool> readStartTag()
    {
        ++position;
        if (!readCountedName())
            return std::nullopt;

        for (int attributes = 0;; ++attributes)
        {
            skipSpace();
            if (startsWith (emptyTagEnd))
            {
                position += emptyTagEnd.size();
                return false;
            }
            if (startsWith (">"))
            {
                ++position;
                return true;
            }

            if (attributes == maxOutsideXmlAttributes || !readCountedName())
                return std::nullopt;
            skipSpace();
            if (!startsWith ("="))
                return std::nullopt;
            ++position;
            skipSpace();
            if (!startsWith ("\"") && !startsWith ("'"))
                return std::nullopt;
            if (!readQuotedValue())
                return std::nullopt;
        }
    }

    /** Reads an attribute value from its opening quote to past its closing one. */
    bool readQuotedValue()
    {
        const auto quote = text[position++];

        while (position < text.size())
        {
            const auto c = text[position];
            if (c == quote)
            {
                ++position;
                return true;
            }
            if (c == '&')
            {
                if (!readReference())
                    return false;
            }
            else
            {
                ++position;
            }
        }
        return false;
    }

    /** Reads an entity or character reference at '&', or refuses it. */
    bool readReference()
    {
        for (const auto entity : namedEntities)
        {
            if (startsWith (entity))
            {
                position += entity.size();
                return true;
            }
        }

        if (!startsWith (referenceStart))
            return false;
        position += referenceStart.size();

        auto base = decimalBase;
        auto maxDigits = maxDecimalDigits;
        if (startsWith ("x") || startsWith ("X"))
        {
            ++position;
            base = hexBase;
            maxDigits = maxHexDigits;
        }

        std::uint64_t codePoint = 0;
        int digits = 0;
        for (; position < text.size() && digitValue (text[position], base) >= 0; ++position)
        {
            if (++digits > maxDigits)
                return false;
            codePoint = codePoint * static_cast<std::uint64_t> (base) +
                        static_cast<std::uint64_t> (digitValue (text[position], base));
        }

        if (digits == 0 || !startsWith (";") || !isScalarValue (codePoint))
            return false;
        ++position;
        return true;
    }

    /** Reads a tag or attribute name, as JUCE's parser files it in its string pool, and counts it
        among the document's distinct names. False when there is no name or the document has more
        distinct names than maxOutsideXmlNames. Each name costs its length (hashed, and compared
        with the names of equal hash, of which there are never more than the limit). */
    bool readCountedName()
    {
        const auto start = position;
        while (position < text.size() && isNameCharacter (text[position]))
            ++position;
        if (position == start)
            return false;

        names.insert (text.substr (start, position - start));
        return names.size() <= static_cast<std::size_t> (maxOutsideXmlNames);
    }

    void skipSpace() noexcept
    {
        while (position < text.size() && isSpace (text[position]))
            ++position;
    }

    /** Moves past the next end marker found at least skip bytes on; false when there is none. */
    bool skipPast (std::string_view end, std::size_t skip) noexcept
    {
        const auto found = text.find (end, position + skip);
        if (found == std::string_view::npos)
            return false;
        position = found + end.size();
        return true;
    }

    bool startsWith (std::string_view prefix) const noexcept
    {
        return position <= text.size() && text.substr (position, prefix.size()) == prefix;
    }

    const std::string_view text;
    std::size_t position = 0;
    /** The distinct tag and attribute names read so far; views into text. */
    std::unordered_set<std::string_view> names;
};

bool isStrictText (const juce::String& text) noexcept
{
    // For a UTF-8 juce::String this is the stored bytes themselves, not a conversion.
    const auto* bytes = text.toRawUTF8();
    return isStrictUtf8 (bytes, std::strlen (bytes));
}

} // namespace

std::unique_ptr<juce::XmlElement> parseOutsideXml (const char* bytes, std::size_t numBytes)
{
    if (bytes == nullptr)
        return nullptr;

    if (numBytes >= byteOrderMark.size() && std::string_view (bytes, byteOrderMark.size()) == byteOrderMark)
    {
        bytes += byteOrderMark.size();
        numBytes -= byteOrderMark.size();
    }

    // The text ends at its first zero byte; no more than one byte past the limit is looked at.
    const auto searched = std::min (numBytes, maxOutsideXmlBytes + 1);
    const auto* zero = static_cast<const char*> (std::memchr (bytes, 0, searched));
    const auto length = zero != nullptr ? static_cast<std::size_t> (zero - bytes) : searched;
    if (length == 0 || length > maxOutsideXmlBytes)
        return nullptr;

    if (!isStrictUtf8 (bytes, length))
        return nullptr;

    const std::string_view text (bytes, length);
    if (!hasOnlyPlainMarkup (text) || !MarkupScan (text).keepsToPlainForm())
        return nullptr;

    auto root = juce::XmlDocument::parse (juce::String::fromUTF8 (bytes, static_cast<int> (length)));
    if (root == nullptr || !holdsOnlyStrictText (*root))
        return nullptr;
    return root;
}

std::unique_ptr<juce::XmlElement> parseOutsideXmlFile (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return nullptr;

    juce::MemoryBlock content;
    in.readIntoMemoryBlock (content, static_cast<ssize_t> (maxOutsideXmlBytes + 1));
    if (content.getSize() > maxOutsideXmlBytes)
        return nullptr;

    return parseOutsideXml (static_cast<const char*> (content.getData()), content.getSize());
}

bool holdsOnlyStrictText (const juce::XmlElement& root)
{
    std::vector<const juce::XmlElement*> pending{ &root };

    while (!pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();

        if (!isStrictText (element->getTagName()))
            return false;

        const auto numAttributes = element->getNumAttributes();
        for (int i = 0; i < numAttributes; ++i)
            if (!isStrictText (element->getAttributeName (i)) ||
                !isStrictText (element->getAttributeValue (i)))
                return false;

        for (const auto* child : element->getChildIterator())
            pending.push_back (child);
    }

    return true;
}

} // namespace zarnik
