#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace zarnik
{

/** The longest XML text read from outside, in bytes. Our states, presets, settings and news files
    are a few kilobytes. */
constexpr std::size_t maxOutsideXmlBytes = 1 << 20;

/** The deepest element nesting handed to JUCE's parser, which recurses once per level: a few
    hundred thousand levels overflow any thread's stack. Our own documents are a single element. */
constexpr int maxOutsideXmlDepth = 32;

/** The most attributes one element may carry. Our largest element, a state, has 25. JUCE lists an
    element's attributes by index, each lookup walking the list from its start, so every reader of
    all attributes (the text check below, the settings store's sorting) costs the square of this
    per element. */
constexpr int maxOutsideXmlAttributes = 256;

/** The most distinct tag and attribute names one document may use. JUCE files every name it
    reads in its process-wide string pool (juce::StringPool), a sorted array that takes each new
    name by insertion and keeps it after the document is gone (unused names go at most every 30
    seconds): a megabyte of new names costs the square of their number, and every later document
    pays for the pool's size. Our documents use few names: the state 26 (its tag and 25
    attributes), a preset 24, the product settings file 8, the maker-wide file 4 of ours (the
    maker's other products may add theirs), the news file 4. Each is a single element, so
    maxOutsideXmlAttributes binds it first; this limit leaves room for twenty times the state, and
    for two elements at maxOutsideXmlAttributes. A document at the limit adds no more than this
    many names to the pool. */
constexpr int maxOutsideXmlNames = 512;

/**
    The document element of XML text that came from outside (a host's state, a preset file, pasted
    text, a settings file, the news server's reply), or null. Nothing of the text becomes a
    juce::String before it has passed every check, and a tree is returned only when every text in
    it is well-formed UTF-8.

    The text is numBytes bytes, or fewer when a zero byte ends it earlier; a UTF-8 byte-order mark
    before it is skipped. It is refused (null) when it:
    - is empty or longer than maxOutsideXmlBytes;
    - is not strictly well-formed UTF-8 (isStrictUtf8);
    - holds a processing instruction after the opening XML declaration, or a document type in any
      letter case: JUCE's parser never returns from element content that holds a processing
      instruction followed by text, and a document type could define entities that expand without
      limit;
    - does not keep to the plain form our documents are written in, as far as JUCE's parser would
      follow it: an optional declaration, comments, one root element whose tag and attribute names
      are ASCII letters, digits and "_-:.", attribute values in quotes, text, comments and CDATA
      sections inside elements; every '&' starts one of the five named entities (amp, lt, gt, quot,
      apos) or a numeric reference (at most 12 decimal or 8 hex digits) that names a Unicode scalar
      value other than zero. JUCE drops a reference to zero without a trace, and turns one to a
      surrogate or above U+10FFFF into bytes that are not UTF-8;
    - nests elements deeper than maxOutsideXmlDepth, gives one element more than
      maxOutsideXmlAttributes attributes or uses more than maxOutsideXmlNames distinct tag and
      attribute names (names in end tags, which JUCE's parser skips, are not counted);
    - does not parse;
    - gives a tree in which any tag name, attribute name, attribute value or text is not strictly
      well-formed UTF-8 (holdsOnlyStrictText).

    Markup after the root element's end is not followed, as JUCE's parser stops there; the byte
    and markup checks above cover it all the same.

    Any thread; allocates; linear in the text's length.
*/
std::unique_ptr<juce::XmlElement> parseOutsideXml (const char* bytes, std::size_t numBytes);

/** parseOutsideXml of a file's whole content. Null when the file is missing, cannot be read or
    is larger than maxOutsideXmlBytes (nothing beyond that is read). */
std::unique_ptr<juce::XmlElement> parseOutsideXmlFile (const juce::File& file);

/**
    Whether every tag name, attribute name, attribute value and text of the tree is strictly
    well-formed UTF-8 with no zero character (isStrictUtf8). Each string's bytes are looked at as
    they are stored, up to its terminating zero, without decoding: JUCE's own string functions read
    a malformed sequence as another character (F0 80 80 80 as the end of the text) and then copy past
    the end of their buffers.

    Any thread; no allocation beyond a list of pending elements; costs the square of the number of
    attributes per element (see maxOutsideXmlAttributes), linear in everything else.
*/
bool holdsOnlyStrictText (const juce::XmlElement& root);

} // namespace zarnik
