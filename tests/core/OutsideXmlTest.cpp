#include "framework/core/OutsideXml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace
{

using zarnik::maxOutsideXmlAttributes;
using zarnik::maxOutsideXmlBytes;
using zarnik::maxOutsideXmlDepth;
using zarnik::maxOutsideXmlNames;
using zarnik::parseOutsideXml;

/** Levels of `<a>` in the deeply nested text a hostile state was found with (about 150 kB). */
constexpr int hostileDepth = 50000;

std::unique_ptr<juce::XmlElement> parse (const std::string& text)
{
    return parseOutsideXml (text.data(), text.size());
}

/** A root element holding levels - 1 nested `<a>` elements, each closed. */
std::string nested (int levels)
{
    std::string text = "<r>";
    for (int i = 1; i < levels; ++i)
        text += "<a>";
    for (int i = 1; i < levels; ++i)
        text += "</a>";
    return text + "</r>";
}

/** A root element whose start tag carries count attributes. */
std::string withAttributes (int count)
{
    std::string text = "<r";
    for (int i = 0; i < count; ++i)
        text += " a" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
    return text + "/>";
}

/** A root element `r` holding empty elements `e` whose attributes have count - 2 different names,
    so that the document uses count distinct names in all. Every name is used `uses` times, each
    element carrying at most maxOutsideXmlAttributes. */
std::string withDistinctNames (int count, int uses = 1)
{
    constexpr int ownNames = 2;
    std::string text = "<r>";
    for (int use = 0; use < uses; ++use)
    {
        for (int name = 0; name < count - ownNames;)
        {
            text += "<e";
            for (int i = 0; i < maxOutsideXmlAttributes && name < count - ownNames; ++i, ++name)
                text += " n" + std::to_string (name) + "=\"\"";
            text += "/>";
        }
    }
    return text + "</r>";
}

/** The document with its last "</r>" replaced by end. */
std::string withRootEnd (std::string text, const std::string& end)
{
    return text.replace (text.rfind ("</r>"), std::strlen ("</r>"), end);
}

/** The state element holding hostileDepth levels of `<a>`, never closed. */
std::string hostileNesting()
{
    std::string text = "<Orvane_SETTINGS Drive=\"0.9\">";
    for (int i = 0; i < hostileDepth; ++i)
        text += "<a>";
    return text + "</Orvane_SETTINGS>";
}

/** A document of exactly numBytes bytes: an element followed by a comment that pads it. */
std::string paddedTo (std::size_t numBytes)
{
    const std::string element = "<a b=\"1\"/>";
    const std::string start = "<!--", end = "-->";
    return element + start + std::string (numBytes - element.size() - start.size() - end.size(), 'x') + end;
}

struct TextCase
{
    const char* name;
    std::string text;
    bool accepted;
};

void PrintTo (const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

const TextCase textCases[] = {
    // What our documents and JUCE's writer hold.
    { "EmptyRoot", "<a/>", true },
    { "DeclarationCommentsAndLineEnds",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<!-- c -->\n<a b=\"1\"\r\n   c=\"2\"/>\r\n", true },
    { "LineEndAndTabReferences", "<a b=\"x&#10;y&#13;z&#9;\"/>", true },
    { "EAcuteAsHexAndDecimalReference", "<a b=\"&#xE9;&#233;\">&#xe9;</a>", true },
    { "EAcuteAsText", "<a b=\"\xc3\xa9\">\xc3\xa9</a>", true },
    { "NamedEntities", "<a b=\"&amp;&lt;&gt;&quot;&apos;\">&amp;&lt;&gt;</a>", true },
    { "LastCodePointAndNeighboursOfTheSurrogates", "<a b=\"&#x10FFFF;&#xD7FF;&#xE000;\"/>", true },
    { "LongestReferencesJuceReads", "<a b=\"&#000000000065;&#x00000041;\"/>", true },
    { "MarkupInsideAttributeValues", "<a b=\"<c><c>\" d='</a>'/>", true },
    { "MarkupInsideCommentsAndCdata", "<a><!-- <b><b> --><![CDATA[<c><c>&x]]>t</a>", true },
    { "ChildrenAndText", "<a><b c=\"1\"/>text<b>more</b></a>", true },
    { "DepthAtTheLimit", nested (maxOutsideXmlDepth), true },
    { "AttributesAtTheLimit", withAttributes (maxOutsideXmlAttributes), true },
    { "ByteOrderMark", "\xef\xbb\xbf<a/>", true },
    { "TextAfterTheRootIsNotRead", "<a/>< not read &", true },
    { "LargestText", paddedTo (maxOutsideXmlBytes), true },
    { "DistinctNamesAtTheLimit", withDistinctNames (maxOutsideXmlNames), true },
    { "NamesUsedOftenBeyondTheLimit", withDistinctNames (maxOutsideXmlNames, 4), true },
    { "NamesOfEndTagsAreNotCounted", withRootEnd (withDistinctNames (maxOutsideXmlNames), "</q>"), true },

    // References that name no Unicode scalar value, and what JUCE's parser makes of them.
    { "ReferenceToZero", "<a b=\"x&#0;y\"/>", false },
    { "HexReferenceToZero", "<a>x&#x0;y</a>", false },
    { "ReferenceToTwoToThe32", "<a b=\"&#4294967296;\"/>", false },
    { "FirstSurrogate", "<a b=\"&#xD800;\"/>", false },
    { "LastSurrogate", "<a b=\"&#xDFFF;\"/>", false },
    { "SurrogateAsDecimal", "<a b=\"&#55296;\"/>", false },
    { "AboveTheLastCodePoint", "<a b=\"&#x110000;\"/>", false },
    { "AboveTheLastCodePointAsDecimal", "<a b=\"&#1114112;\"/>", false },
    { "HexReferenceInTheStateOfTheFault", "<a Preset=\"x/&#x400000;AAAA.zvp\"/>", false },
    { "SurrogateInText", "<a>t&#xD800;</a>", false },

    // References and entities JUCE's parser reads in its own way.
    { "NineHexDigits", "<a b=\"&#x000000041;\"/>", false },
    { "ThirteenDecimalDigits", "<a b=\"&#0000000000065;\"/>", false },
    { "ReferenceWithoutDigits", "<a b=\"&#x;\"/>", false },
    { "ReferenceWithoutSemicolon", "<a b=\"&#65 \"/>", false },
    // JUCE's parser steps over the end of the text after a hex reference cut short there.
    { "HexReferenceCutByTheEndOfTheText", "<a>x&#x4", false },
    { "HexReferenceCutByTheEndOfAValue", "<a b=\"&#x4", false },
    { "DecimalReferenceWithALetter", "<a b=\"&#6a;\"/>", false },
    { "UnknownEntity", "<a b=\"&foo;\"/>", false },
    { "UnknownEntityHoldingMarkup", "<a>&<b><b>;</a>", false },
    { "BareAmpersand", "<a>fish & chips</a>", false },

    // Markup outside the plain form.
    { "Empty", "", false },
    { "NotUtf8", "<a b=\"\xc1\x8c\"/>", false },
    { "ProcessingInstructionInContent", "<a><?x?>b</a>", false },
    { "DocumentType", "<!DOCTYPE a><a/>", false },
    { "DocumentTypeInLowerCase", "<!doctype a><a/>", false },
    { "DeclarationWithoutEnd", "<?xml version=\"1.0\"<a/>", false },
    { "NonAsciiTagName", "<\xc3\xa9/>", false },
    { "NonAsciiAttributeName", "<a \xc3\xa9=\"1\"/>", false },
    { "NonAsciiSpaceInATag", "<a\xe2\x80\x83 b=\"1\"/>", false },
    { "SpaceAfterTheLessThanSign", "< a/>", false },
    { "UnquotedAttributeValue", "<a b=c/>", false },
    { "OtherMarkupDeclaration", "<a><!ELEMENT a></a>", false },
    { "UnterminatedComment", "<a><!-- </a>", false },
    { "UnterminatedCdata", "<a><![CDATA[ </a>", false },
    { "UnterminatedValue", "<a b=\"1/>", false },
    { "UnclosedRoot", "<a><b/>", false },
    { "TextBeforeTheRoot", "x<a/>", false },
    { "DepthOverTheLimit", nested (maxOutsideXmlDepth + 1), false },
    { "HostileDepth", hostileNesting(), false },
    { "AttributesOverTheLimit", withAttributes (maxOutsideXmlAttributes + 1), false },
    { "LargerThanTheLimit", paddedTo (maxOutsideXmlBytes + 1), false },
    { "DistinctNamesOverTheLimit", withDistinctNames (maxOutsideXmlNames + 1), false },
    { "ATagNameOverTheLimit", withRootEnd (withDistinctNames (maxOutsideXmlNames), "<q/></r>"), false },
};

class OutsideXmlTextTest : public ::testing::TestWithParam<TextCase>
{
};

} // namespace

TEST_P (OutsideXmlTextTest, AcceptsThePlainFormAndReadsItAsJuceDoes)
{
    const auto& c = GetParam();
    const auto xml = parse (c.text);
    ASSERT_EQ (xml != nullptr, c.accepted);

    // Only a text that passed is given to JUCE's parser here: the deep ones would overflow the stack.
    // JUCE skips a byte-order mark when it reads a file, not in a string.
    if (c.accepted)
    {
        const auto text = c.text.rfind ("\xef\xbb\xbf", 0) == 0 ? c.text.substr (3) : c.text;
        const auto reference =
            juce::parseXML (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
        ASSERT_NE (reference, nullptr);
        EXPECT_TRUE (xml->isEquivalentTo (reference.get(), false));
    }
}

INSTANTIATE_TEST_SUITE_P (Texts, OutsideXmlTextTest, ::testing::ValuesIn (textCases),
                          [] (const ::testing::TestParamInfo<TextCase>& testInfo)
                          { return std::string (testInfo.param.name); });

TEST (OutsideXmlTest, TheTextEndsAtItsFirstZeroByteOrAtTheLengthGiven)
{
    const std::string zeroAfter ("<a/>\0<\xff", 7);
    EXPECT_NE (parse (zeroAfter), nullptr);
    EXPECT_EQ (parse (std::string ("\0<a/>", 5)), nullptr);

    const std::string longer = "<a b=\"1\"/><<\xff";
    const auto xml = parseOutsideXml (longer.data(), std::strlen ("<a b=\"1\"/>"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("b"), "1");

    EXPECT_EQ (parseOutsideXml (nullptr, 0), nullptr);
}

TEST (OutsideXmlTest, ValidReferencesGiveTheirCharacters)
{
    const auto xml = parse ("<a b=\"x/&#xE9;&#10;&#13;&#x1F514;.zvp\">&#233;</a>");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("b"), juce::String::fromUTF8 ("x/\xc3\xa9\n\r\xf0\x9f\x94\x94.zvp"));
    EXPECT_EQ (xml->getAllSubText(), juce::String::fromUTF8 ("\xc3\xa9"));
}

TEST (OutsideXmlTest, EveryTextJucesWriterMakesIsReadBack)
{
    // Attribute values and text holding every ASCII character but zero, and characters of two, three
    // and four bytes: JUCE writes the control characters, quotes and markup as references.
    std::string everyCharacter;
    for (int c = 1; c < 0x80; ++c)
        everyCharacter += static_cast<char> (c);
    everyCharacter += "\xc3\xa9\xe2\x82\xac\xf0\x9f\x94\x94";
    const auto text =
        juce::String::fromUTF8 (everyCharacter.data(), static_cast<int> (everyCharacter.size()));

    juce::XmlElement written ("Orvane_SETTINGS");
    written.setAttribute ("Preset", text);
    written.setAttribute ("Drive", 0.25);
    written.createNewChildElement ("child")->addTextElement (text);

    for (const auto* format : { "document", "fragment" })
    {
        SCOPED_TRACE (format);
        const auto options = std::strcmp (format, "document") == 0
                                 ? juce::XmlElement::TextFormat()
                                 : juce::XmlElement::TextFormat().withoutHeader().singleLine();
        const auto document = written.toString (options);
        const auto xml = parseOutsideXml (document.toRawUTF8(), document.getNumBytesAsUTF8());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("Preset"), text);
        EXPECT_TRUE (xml->isEquivalentTo (juce::parseXML (document).get(), false));
    }
}

TEST (OutsideXmlTest, AFileIsReadWholeUpToTheLimit)
{
    const juce::TemporaryFile file (".xml");
    EXPECT_EQ (zarnik::parseOutsideXmlFile (file.getFile()), nullptr) << "missing";

    const std::pair<std::size_t, bool> cases[] = { { maxOutsideXmlBytes, true },
                                                   { maxOutsideXmlBytes + 1, false } };
    for (const auto& [size, accepted] : cases)
    {
        SCOPED_TRACE (size);
        const auto text = paddedTo (size);
        ASSERT_TRUE (file.getFile().replaceWithData (text.data(), text.size()));
        EXPECT_EQ (zarnik::parseOutsideXmlFile (file.getFile()) != nullptr, accepted);
    }

    const std::string withBadReference = "\xef\xbb\xbf<a b=\"&#xDFFF;\"/>";
    ASSERT_TRUE (file.getFile().replaceWithData (withBadReference.data(), withBadReference.size()));
    EXPECT_EQ (zarnik::parseOutsideXmlFile (file.getFile()), nullptr);
}

namespace
{

/** Where a reference stands in a document given straight to JUCE's parser, and whether every text
    of the tree it makes is well-formed UTF-8. */
struct TreeCase
{
    const char* name;
    const char* document;
    bool strict;
};

void PrintTo (const TreeCase& c, std::ostream* os)
{
    *os << c.name;
}

const TreeCase treeCases[] = {
    { "FarAboveInAnAttribute", "<a b=\"x/&#x400000;AAAA\"/>", false },
    { "AboveInAnAttribute", "<a b=\"&#x110000;\"/>", false },
    { "SurrogateInAnAttribute", "<a b=\"&#xD800;\"/>", false },
    { "AboveInText", "<a>x&#x110000;y</a>", false },
    { "SurrogateInText", "<a>x&#xDFFF;y</a>", false },
    { "SurrogateInAChildsAttribute", "<a><b/><b><c d=\"&#xD800;\"/></b></a>", false },
    { "EAcuteEverywhere", "<a b=\"&#xE9;\"><c d=\"&#233;\">&#xE9;</c></a>", true },
    { "LineEnds", "<a b=\"&#10;&#13;\">&#10;</a>", true },
};

class OutsideXmlTreeTest : public ::testing::TestWithParam<TreeCase>
{
};

} // namespace

TEST_P (OutsideXmlTreeTest, TheWalkFindsTextThatIsNotUtf8WhereverTheParserPutIt)
{
    // JUCE's parser writes a reference that names no character as the bytes of its number, which
    // are not UTF-8; the walk must find them in what the parser made.
    const auto& c = GetParam();
    const auto xml = juce::parseXML (juce::String (c.document));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (zarnik::holdsOnlyStrictText (*xml), c.strict);
}

INSTANTIATE_TEST_SUITE_P (Trees, OutsideXmlTreeTest, ::testing::ValuesIn (treeCases),
                          [] (const ::testing::TestParamInfo<TreeCase>& testInfo)
                          { return std::string (testInfo.param.name); });
