// Checks every embedded file against the table the window and the processor rely on: identifier,
// source name, and the decoded geometry or audio format of each file.

#include "framework/core/EmbeddedResources.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <set>
#include <string>

namespace
{
// The kind of decoding check a row gets; the switch in EntryMatchesTable picks its checks by this.
enum class Kind
{
    font,
    svg,
    png,
    jpeg,
    flac,
    ogg
};

// One row's expected decoding. a to d mean different things per kind, as the helpers below set
// them, and text is only read as an SVG's viewBox.
struct KindSpec
{
    Kind kind;
    // d is read only for PNG rows, as the frame count the image height must divide by; the other
    // kinds leave it at 1.
    int a = 0, b = 0, c = 0, d = 1;
    const char* text = "";
};

// A font row needs no numbers: the test checks only the signature and the family name.
KindSpec font()
{
    return { Kind::font };
}
KindSpec svg (const char* viewBox)
{
    return { Kind::svg, 0, 0, 0, 1, viewBox };
}
// For a PNG, a and b are the pixel width and height, c the colour type stored in the header and d
// the number of frames stacked in the height; e.g. big_knob_png's 24252 rows over 129 frames are
// 188 rows each.
KindSpec png (int w, int h, int colourType, int frames)
{
    return { Kind::png, w, h, colourType, frames };
}
KindSpec jpeg (int w, int h)
{
    return { Kind::jpeg, w, h };
}
// For audio, a is the sample rate, b the channel count and c the length in sample frames as the
// reader reports it.
KindSpec flac (int rate, int channels, int frames)
{
    return { Kind::flac, rate, channels, frames };
}
KindSpec ogg (int rate, int channels, int frames)
{
    return { Kind::ogg, rate, channels, frames };
}

// Ties an identifier to the file name it was made from and to how its bytes must decode. Rows must
// be in the order of the generated lists, since EntryMatchesTable compares both by index.
struct Row
{
    const char* identifier;
    const char* sourceName;
    KindSpec spec;
};

// PNG colour types: 3 palette, 4 grey and alpha, 6 RGBA.
const Row table[] = {
    { "OpenSansBold_ttf", "OpenSans-Bold.ttf", font() },
    { "OpenSansRegular_ttf", "OpenSans-Regular.ttf", font() },
    { "lock_png", "lock.png", png (64, 64, 6, 1) },
    { "unlock_png", "unlock.png", png (64, 64, 6, 1) },
    { "zentrovalogo_svg", "zentrova-logo.svg", svg ("0 0 1500 1500") },
    { "chevronleft_svg", "chevron-left.svg", svg ("0 0 320 512") },
    { "chevronright_svg", "chevron-right.svg", svg ("0 0 320 512") },
    { "corner_svg", "corner.svg", svg ("") },
    { "discord_svg", "discord.svg", svg ("0 0 640 512") },
    { "download_svg", "download.svg", svg ("0 0 512 512") },
    { "envelope_svg", "envelope.svg", svg ("0 0 512 512") },
    { "facebook_svg", "facebook.svg", svg ("0 0 512 512") },
    { "instagram_svg", "instagram.svg", svg ("0 0 448 512") },
    { "key_svg", "key.svg", svg ("0 0 512 512") },
    { "locksolid_svg", "lock-solid.svg", svg ("0 0 448 512") },
    { "mehblank_svg", "meh-blank.svg", svg ("0 0 496 512") },
    { "newspaper_svg", "newspaper.svg", svg ("0 0 576 512") },
    { "settings_svg", "settings.svg", svg ("0 0 640 512") },
    { "twitter_svg", "twitter.svg", svg ("0 0 512 512") },
    { "unlocksolid_svg", "unlock-solid.svg", svg ("0 0 448 512") },
    { "youtube_svg", "youtube.svg", svg ("0 0 576 512") },
    { "bell_off_2x_png", "bell_off_2x.png", png (40, 40, 4, 1) },
    { "bell_on_2x_png", "bell_on_2x.png", png (40, 40, 4, 1) },
    { "bypass_off_2x_png", "bypass_off_2x.png", png (40, 40, 4, 1) },
    { "bypass_on_2x_png", "bypass_on_2x.png", png (40, 40, 4, 1) },
    { "delete_off_2x_png", "delete_off_2x.png", png (62, 50, 6, 1) },
    { "delete_on_2x_png", "delete_on_2x.png", png (62, 50, 6, 1) },
    { "more_off_2x_png", "more_off_2x.png", png (40, 40, 4, 1) },
    { "more_on_2x_png", "more_on_2x.png", png (40, 40, 4, 1) },
    { "next_off_2x_png", "next_off_2x.png", png (42, 24, 4, 1) },
    { "next_on_2x_png", "next_on_2x.png", png (42, 24, 4, 1) },
    { "panel_off_2x_png", "panel_off_2x.png", png (44, 38, 6, 1) },
    { "panel_on_2x_png", "panel_on_2x.png", png (44, 38, 6, 1) },
    { "prev_off_2x_png", "prev_off_2x.png", png (42, 24, 4, 1) },
    { "prev_on_2x_png", "prev_on_2x.png", png (42, 24, 4, 1) },
    { "random_off_2x_png", "random_off_2x.png", png (62, 50, 3, 1) },
    { "random_on_2x_png", "random_on_2x.png", png (62, 50, 3, 1) },
    { "save_off_2x_png", "save_off_2x.png", png (62, 50, 4, 1) },
    { "save_on_2x_png", "save_on_2x.png", png (62, 50, 4, 1) },
    { "gong1_jpg", "gong1.jpg", jpeg (846, 870) },
    { "gong2_jpg", "gong2.jpg", jpeg (846, 870) },
    { "gong3_jpg", "gong3.jpg", jpeg (846, 870) },
    { "gong4_jpg", "gong4.jpg", jpeg (846, 870) },
    { "gong5_jpg", "gong5.jpg", jpeg (846, 870) },
    { "gong6_jpg", "gong6.jpg", jpeg (846, 870) },
    { "gong7_jpg", "gong7.jpg", jpeg (846, 870) },
    { "gong8_jpg", "gong8.jpg", jpeg (846, 870) },
    { "background_png", "background.png", png (1266, 1360, 3, 1) },
    { "big_knob_png", "big_knob.png", png (188, 24252, 3, 129) },
    { "bypass_off_png", "bypass_off.png", png (40, 40, 3, 1) },
    { "bypass_on_png", "bypass_on.png", png (40, 40, 3, 1) },
    { "middle_knob_png", "middle_knob.png", png (174, 22446, 3, 129) },
    { "small_knob_png", "small_knob.png", png (116, 14964, 3, 129) },
    { "drive_png", "drive.png", png (46, 1886, 3, 41) },
    { "small_switch_left_orange_png", "small_switch_left_orange.png", png (78, 44, 6, 1) },
    { "small_switch_right_orange_png", "small_switch_right_orange.png", png (78, 44, 6, 1) },
    { "small_switch_left_brown_png", "small_switch_left_brown.png", png (78, 44, 6, 1) },
    { "resonate_on_png", "resonate_on.png", png (80, 88, 3, 1) },
    { "resonate_off_png", "resonate_off.png", png (80, 88, 3, 1) },
    { "big_chain_on_png", "big_chain_on.png", png (72, 84, 3, 1) },
    { "big_chain_off_png", "big_chain_off.png", png (72, 84, 3, 1) },
    { "blank_on_png", "blank_on.png", png (80, 88, 3, 1) },
    { "pillow_on_png", "pillow_on.png", png (72, 84, 3, 1) },
    { "small_chain_on_png", "small_chain_on.png", png (72, 84, 3, 1) },
    { "pillow_off_png", "pillow_off.png", png (72, 84, 3, 1) },
    { "small_chain_off_png", "small_chain_off.png", png (72, 84, 3, 1) },
    { "blank_off_png", "blank_off.png", png (80, 88, 3, 1) },
    { "mono_on_png", "mono_on.png", png (80, 88, 3, 1) },
    { "mono_off_png", "mono_off.png", png (80, 88, 3, 1) },
    { "stereo_off_png", "stereo_off.png", png (80, 88, 3, 1) },
    { "stereo_on_png", "stereo_on.png", png (80, 88, 3, 1) },
    { "sync_off_png", "sync_off.png", png (40, 40, 3, 1) },
    { "sync_on_png", "sync_on.png", png (40, 40, 3, 1) },
    { "three_way_switch_png", "three_way_switch.png", png (106, 132, 3, 3) },
    { "chain1_flac", "chain1.flac", flac (44100, 1, 167574) },
    { "velmont_ogg", "velmont.ogg", ogg (44100, 1, 67807) },
    { "_0dB_Medium_Sweeps_EXP_flac", "-0dB Medium Sweeps EXP.flac", flac (48000, 2, 720000) },
    { "_0dB_Medium_Sweeps_GEFELL_flac", "-0dB Medium Sweeps GEFELL.flac", flac (48000, 1, 620779) },
    { "_0dB_Medium_Sweeps_RIBBON_flac", "-0dB Medium Sweeps RIBBON.flac", flac (48000, 2, 611336) },
    { "_16dB_Soft_Sweep_EXP_flac", "-16dB Soft Sweep EXP.flac", flac (48000, 2, 619901) },
    { "_16dB_Soft_Sweep_GEFELL_flac", "-16dB Soft Sweep GEFELL.flac", flac (48000, 1, 530831) },
    { "_16dB_Soft_Sweep_RIBBON_flac", "-16dB Soft Sweep RIBBON.flac", flac (48000, 2, 612459) },
    { "Slap1_ogg", "Slap1.ogg", ogg (44100, 1, 8896) },
    { "Slap2_ogg", "Slap2.ogg", ogg (44100, 1, 9362) },
    { "Slap3_ogg", "Slap3.ogg", ogg (44100, 1, 8384) },
    { "Slap4_ogg", "Slap4.ogg", ogg (44100, 1, 8640) },
    { "Slap5_ogg", "Slap5.ogg", ogg (44100, 1, 7776) },
    { "Slap6_ogg", "Slap6.ogg", ogg (44100, 1, 8047) },
};

// Sets the parameter range below, so a row added to the table gets its own test case; the first
// test pins the count at 88.
constexpr int tableSize = (int)(sizeof (table) / sizeof (table[0]));

/** The identifier rule, written out independently of the generator. */
std::string identifierFor (const std::string& name)
{
    // Spaces and dots become underscores, characters other than letters, digits and underscore are
    // dropped, and a leading digit gets an underscore in front. E.g. "-0dB Medium Sweeps EXP.flac"
    // loses its dash, becomes "0dB_Medium_Sweeps_EXP_flac" and then "_0dB_Medium_Sweeps_EXP_flac".
    std::string out;
    for (char ch : name)
    {
        if (ch == ' ' || ch == '.')
            out += '_';
        else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                 ch == '_')
            out += ch;
    }
    if (!out.empty() && out[0] >= '0' && out[0] <= '9')
        out = "_" + out;
    return out;
}

// Multiplies by 31 and adds each byte. A byte above 0x7F is sign-extended first, so it adds a
// negative amount, and the sum wraps modulo 2^32 as unsigned 32-bit arithmetic does.
uint32_t hashOf (const char* text)
{
    uint32_t h = 0;
    for (; *text != 0; ++text)
        h = 31u * h + (uint32_t)(int32_t)(signed char)*text;
    return h;
}

std::unique_ptr<juce::AudioFormatReader> readerFor (const char* data, int size)
{
    // Static, so the formats are registered once for all rows; the count check registers them on
    // the first call only.
    static juce::AudioFormatManager formats;
    if (formats.getNumKnownFormats() == 0)
        formats.registerBasicFormats();
    // The stream reads the embedded bytes in place instead of copying them, and createReaderFor
    // takes the stream. A null reader means no registered format recognised the data.
    return std::unique_ptr<juce::AudioFormatReader> (
        formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, (size_t)size, false)));
}

// Parameterised by row index, so each file is reported as its own case.
class EmbeddedResourcesTableTest : public ::testing::TestWithParam<int>
{
};

TEST (EmbeddedResourcesTest, TableHasEightyEightEntriesWithDistinctHashes)
{
    // A hard assert: the per-row cases index the generated lists over the table's range, which
    // must not run past their end.
    ASSERT_EQ (tableSize, 88);
    EXPECT_EQ (EmbeddedResources::namedResourceListSize, 88);

    std::set<uint32_t> hashes;
    // Hashes of the generated identifiers; any two that collide leave the set smaller than 88.
    for (int i = 0; i < EmbeddedResources::namedResourceListSize; ++i)
        hashes.insert (hashOf (EmbeddedResources::namedResourceList[i]));
    EXPECT_EQ (hashes.size(), 88u);
}

TEST_P (EmbeddedResourcesTableTest, EntryMatchesTable)
{
    const auto index = GetParam();
    const auto& row = table[index];
    SCOPED_TRACE (row.sourceName);

    // Table and generated lists are read at the same index, so their order matters as well as
    // their content.
    EXPECT_STREQ (EmbeddedResources::namedResourceList[index], row.identifier);
    EXPECT_STREQ (EmbeddedResources::sourceFilenames[index], row.sourceName);
    // Checks each row's identifier against the rule written out above, not only against the
    // generated list.
    EXPECT_EQ (identifierFor (row.sourceName), row.identifier);
    EXPECT_STREQ (EmbeddedResources::getNamedResourceOriginalFilename (row.identifier), row.sourceName);

    // size starts at -1, so a lookup that leaves it untouched fails the greater-than-zero check.
    int size = -1;
    const char* data = EmbeddedResources::getNamedResource (row.identifier, size);
    ASSERT_NE (data, nullptr);
    ASSERT_GT (size, 0);

    const auto& spec = row.spec;
    switch (spec.kind)
    {
    case Kind::font:
    {
        ASSERT_GE (size, 4);
        EXPECT_EQ (std::memcmp (data, "\x00\x01\x00\x00", 4), 0) << "TrueType signature";
        auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t)size);
        ASSERT_NE (typeface, nullptr);
        // Both font rows expect the same family name; the weight itself is not checked.
        EXPECT_EQ (typeface->getName(), "Open Sans");
        break;
    }
    case Kind::svg:
    {
        // Read as UTF-8 over exactly size bytes rather than up to a zero byte.
        auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (data, size));
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("svg"));
        EXPECT_EQ (xml->getStringAttribute ("viewBox"), juce::String (spec.text));
        // Beyond parsing as XML, the document must also build a drawable.
        EXPECT_NE (juce::Drawable::createFromSVG (*xml), nullptr);
        break;
    }
    case Kind::png:
    {
        // 26 bytes reach the colour type. The 8-byte signature, then the IHDR chunk's 4-byte
        // length, 4-byte type, 4-byte width and 4-byte height, put the bit depth at offset 24 and
        // the colour type at 25.
        ASSERT_GE (size, 26);
        EXPECT_EQ (std::memcmp (data, "\x89PNG\r\n\x1a\n", 8), 0);
        EXPECT_EQ ((int)(unsigned char)data[24], 8) << "bit depth";
        EXPECT_EQ ((int)(unsigned char)data[25], spec.c) << "colour type";
        const auto image = juce::ImageFileFormat::loadFrom (data, (size_t)size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), spec.a);
        EXPECT_EQ (image.getHeight(), spec.b);
        // A strip's height must be a whole number of frames, e.g. drive_png's 1886 rows over 41
        // frames; a row with d of 1 always passes.
        EXPECT_EQ (image.getHeight() % spec.d, 0) << "whole frames";
        break;
    }
    case Kind::jpeg:
    {
        // A JPEG starts with the start-of-image marker, bytes FF D8.
        EXPECT_EQ ((unsigned char)data[0], 0xff);
        EXPECT_EQ ((unsigned char)data[1], 0xd8);
        const auto image = juce::ImageFileFormat::loadFrom (data, (size_t)size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), spec.a);
        EXPECT_EQ (image.getHeight(), spec.b);
        break;
    }
    case Kind::flac:
    case Kind::ogg:
    {
        auto reader = readerFor (data, size);
        ASSERT_NE (reader, nullptr);
        // These are the names JUCE's FLAC and Ogg Vorbis readers report, so a file of one kind
        // cannot pass as the other.
        EXPECT_EQ (reader->getFormatName(), spec.kind == Kind::flac ? "FLAC file" : "Ogg-Vorbis file");
        EXPECT_EQ ((int)reader->sampleRate, spec.a);
        EXPECT_EQ ((int)reader->numChannels, spec.b);
        // lengthInSamples is a 64-bit count, cast here to compare with the table's int lengths,
        // the largest of which is 720000.
        EXPECT_EQ ((int)reader->lengthInSamples, spec.c);
        if (spec.kind == Kind::flac)
        {
            // Only FLAC rows pin the bit depth; Ogg rows leave it unchecked.
            EXPECT_EQ ((int)reader->bitsPerSample, 24);
        }
        break;
    }
    }
}

// One case per row, indices 0 to tableSize - 1.
INSTANTIATE_TEST_SUITE_P (AllFiles, EmbeddedResourcesTableTest, ::testing::Range (0, tableSize));

TEST (EmbeddedResourcesTest, FilmstripFramesAreStackedSquaresOrStrips)
{
    struct Strip
    {
        const char* identifier;
        int frames, frameWidth, frameHeight;
    };
    // The knobs and the lamp have square frames. The three-way switch has frames of 106 by 44, and
    // three of them make its 132-pixel height.
    const Strip strips[] = { { "big_knob_png", 129, 188, 188 },
                             { "middle_knob_png", 129, 174, 174 },
                             { "small_knob_png", 129, 116, 116 },
                             { "drive_png", 41, 46, 46 },
                             { "three_way_switch_png", 3, 106, 44 } };

    for (const auto& strip : strips)
    {
        SCOPED_TRACE (strip.identifier);
        int size = 0;
        const char* data = EmbeddedResources::getNamedResource (strip.identifier, size);
        const auto image = juce::ImageFileFormat::loadFrom (data, (size_t)size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), strip.frameWidth);
        // Frames are stacked top to bottom, so the height is the frame count times the frame
        // height.
        EXPECT_EQ (image.getHeight(), strip.frames * strip.frameHeight);

        // Successive frames differ: the strip animates through all of them.
        for (int f = 1; f < strip.frames; ++f)
        {
            // Neighbouring frames are cut from the one image and compared pixel by pixel; the
            // loops stop at the first difference.
            const auto previous = image.getClippedImage (
                { 0, (f - 1) * strip.frameHeight, strip.frameWidth, strip.frameHeight });
            const auto current =
                image.getClippedImage ({ 0, f * strip.frameHeight, strip.frameWidth, strip.frameHeight });
            bool differs = false;
            for (int y = 0; y < strip.frameHeight && !differs; ++y)
                for (int x = 0; x < strip.frameWidth && !differs; ++x)
                    differs = previous.getPixelAt (x, y) != current.getPixelAt (x, y);
            EXPECT_TRUE (differs) << "frame " << f;
        }
    }
}

TEST (EmbeddedResourcesTest, LampBrightensThroughItsFrames)
{
    int size = 0;
    const char* data = EmbeddedResources::getNamedResource ("drive_png", size);
    const auto image = juce::ImageFileFormat::loadFrom (data, (size_t)size);
    ASSERT_TRUE (image.isValid());
    // 46 is drive_png's square frame side, and the 41 below is its frame count from the table.
    constexpr int frame = 46;

    // Starts below any possible sum, since every sum is non-negative, so frame 0 passes whatever
    // it holds.
    double previous = -1.0;
    for (int f = 0; f < 41; ++f)
    {
        double sum = 0.0;
        for (int y = 0; y < frame; ++y)
            for (int x = 0; x < frame; ++x)
            {
                const auto c = image.getPixelAt (x, f * frame + y);
                // The colour is weighted by alpha, so transparent pixels add nothing. Each frame's
                // sum must be strictly higher than the one before.
                sum += c.getFloatAlpha() * (c.getFloatRed() + c.getFloatGreen() + c.getFloatBlue());
            }
        EXPECT_GT (sum, previous) << "frame " << f;
        previous = sum;
    }
}

TEST (EmbeddedResourcesTest, LookupByNameEdgeCases)
{
    // Pins hashOf to a fixed value for one identifier, so a change to the hash itself shows here
    // even while the distinctness test still passes.
    EXPECT_EQ (hashOf ("gong1_jpg"), 532350674u);

    int size = -1;
    const char* gong = EmbeddedResources::getNamedResource ("gong1_jpg", size);
    // A hit returns the named array itself, with its size.
    EXPECT_EQ (gong, EmbeddedResources::gong1_jpg);
    EXPECT_EQ (size, EmbeddedResources::gong1_jpgSize);
    EXPECT_GT (size, 0);

    // A source name, an empty name, a change of case and an identifier not in the table all miss.
    for (const char* missing : { "gong1.jpg", "", "GONG1_JPG", "gong9_jpg" })
    {
        SCOPED_TRACE (missing);
        size = -1;
        EXPECT_EQ (EmbeddedResources::getNamedResource (missing, size), nullptr);
        // A miss sets size to 0, overwriting the -1 put there before.
        EXPECT_EQ (size, 0);
    }

    size = -1;
    // A null name is a miss too, with the same answers.
    EXPECT_EQ (EmbeddedResources::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);

    EXPECT_STREQ (EmbeddedResources::getNamedResourceOriginalFilename ("_0dB_Medium_Sweeps_EXP_flac"),
                  "-0dB Medium Sweeps EXP.flac");
    // The original-filename lookup is case-sensitive as well, and it takes identifiers, not source
    // names.
    EXPECT_EQ (EmbeddedResources::getNamedResourceOriginalFilename ("_0dB_medium_sweeps_exp_flac"), nullptr);
    EXPECT_EQ (EmbeddedResources::getNamedResourceOriginalFilename ("gong1.jpg"), nullptr);
    EXPECT_EQ (EmbeddedResources::getNamedResourceOriginalFilename (nullptr), nullptr);
}

TEST (EmbeddedResourcesTest, ArraysHoldTheBytesWithTheirSizes)
{
    // The byte arrays are the files unchanged: a PNG ends with its IEND chunk, a JPEG with EOI.
    const int size = EmbeddedResources::lock_pngSize;
    // Above 12 because a PNG's last chunk is 12 bytes: a 4-byte length, the 4-byte type and a
    // 4-byte CRC. The compare covers the type and the CRC.
    ASSERT_GT (size, 12);
    EXPECT_EQ (std::memcmp (EmbeddedResources::lock_png + size - 8, "IEND\xae\x42\x60\x82", 8), 0);

    const int jpegSize = EmbeddedResources::gong8_jpgSize;
    // The end-of-image marker, bytes FF D9, closes the JPEG.
    EXPECT_EQ ((unsigned char)EmbeddedResources::gong8_jpg[jpegSize - 2], 0xff);
    EXPECT_EQ ((unsigned char)EmbeddedResources::gong8_jpg[jpegSize - 1], 0xd9);
}
} // namespace
