#pragma once

/** The files compiled into Orvane: fonts, pictures, icons, samples and impulse responses.

    The definitions are generated at build time (resources/embed_resources.py) from the committed
    files listed in resources/embedded-files.txt, in the order of that list. Each file has a byte
    array named by its identifier, holding the file's bytes unchanged, and an int with "Size"
    appended holding its length in bytes.

    The identifier of a file is its name with blanks and dots turned into "_", every other character
    that is not a letter, digit or "_" dropped, and a "_" in front when it would begin with a digit
    ("-16dB Soft Sweep GEFELL.flac" gives _16dB_Soft_Sweep_GEFELL_flac).

    Everything here is immutable and may be read from any thread.
*/
namespace EmbeddedResources
{

// Fonts (Open Sans, from the system at build time)
extern const char OpenSansBold_ttf[];
extern const int OpenSansBold_ttfSize;
extern const char OpenSansRegular_ttf[];
extern const int OpenSansRegular_ttfSize;

// Lock marks of the controls
extern const char lock_png[];
extern const int lock_pngSize;
extern const char unlock_png[];
extern const int unlock_pngSize;

// Vector icons: logo, arrows, resize corner, social and notification icons
extern const char zentrovalogo_svg[];
extern const int zentrovalogo_svgSize;
extern const char chevronleft_svg[];
extern const int chevronleft_svgSize;
extern const char chevronright_svg[];
extern const int chevronright_svgSize;
extern const char corner_svg[];
extern const int corner_svgSize;
extern const char discord_svg[];
extern const int discord_svgSize;
extern const char download_svg[];
extern const int download_svgSize;
extern const char envelope_svg[];
extern const int envelope_svgSize;
extern const char facebook_svg[];
extern const int facebook_svgSize;
extern const char instagram_svg[];
extern const int instagram_svgSize;
extern const char key_svg[];
extern const int key_svgSize;
extern const char locksolid_svg[];
extern const int locksolid_svgSize;
extern const char mehblank_svg[];
extern const int mehblank_svgSize;
extern const char newspaper_svg[];
extern const int newspaper_svgSize;
extern const char settings_svg[];
extern const int settings_svgSize;
extern const char twitter_svg[];
extern const int twitter_svgSize;
extern const char unlocksolid_svg[];
extern const int unlocksolid_svgSize;
extern const char youtube_svg[];
extern const int youtube_svgSize;

// Top-bar button pictures, off and on
extern const char bell_off_2x_png[];
extern const int bell_off_2x_pngSize;
extern const char bell_on_2x_png[];
extern const int bell_on_2x_pngSize;
extern const char bypass_off_2x_png[];
extern const int bypass_off_2x_pngSize;
extern const char bypass_on_2x_png[];
extern const int bypass_on_2x_pngSize;
extern const char delete_off_2x_png[];
extern const int delete_off_2x_pngSize;
extern const char delete_on_2x_png[];
extern const int delete_on_2x_pngSize;
extern const char more_off_2x_png[];
extern const int more_off_2x_pngSize;
extern const char more_on_2x_png[];
extern const int more_on_2x_pngSize;
extern const char next_off_2x_png[];
extern const int next_off_2x_pngSize;
extern const char next_on_2x_png[];
extern const int next_on_2x_pngSize;
extern const char panel_off_2x_png[];
extern const int panel_off_2x_pngSize;
extern const char panel_on_2x_png[];
extern const int panel_on_2x_pngSize;
extern const char prev_off_2x_png[];
extern const int prev_off_2x_pngSize;
extern const char prev_on_2x_png[];
extern const int prev_on_2x_pngSize;
extern const char random_off_2x_png[];
extern const int random_off_2x_pngSize;
extern const char random_on_2x_png[];
extern const int random_on_2x_pngSize;
extern const char save_off_2x_png[];
extern const int save_off_2x_pngSize;
extern const char save_on_2x_png[];
extern const int save_on_2x_pngSize;

// Photographs of the gong in its case
extern const char gong1_jpg[];
extern const int gong1_jpgSize;
extern const char gong2_jpg[];
extern const int gong2_jpgSize;
extern const char gong3_jpg[];
extern const int gong3_jpgSize;
extern const char gong4_jpg[];
extern const int gong4_jpgSize;
extern const char gong5_jpg[];
extern const int gong5_jpgSize;
extern const char gong6_jpg[];
extern const int gong6_jpgSize;
extern const char gong7_jpg[];
extern const int gong7_jpgSize;
extern const char gong8_jpg[];
extern const int gong8_jpgSize;

// Window background, knob and lamp filmstrips, switch pictures
extern const char background_png[];
extern const int background_pngSize;
extern const char big_knob_png[];
extern const int big_knob_pngSize;
extern const char bypass_off_png[];
extern const int bypass_off_pngSize;
extern const char bypass_on_png[];
extern const int bypass_on_pngSize;
extern const char middle_knob_png[];
extern const int middle_knob_pngSize;
extern const char small_knob_png[];
extern const int small_knob_pngSize;
extern const char drive_png[];
extern const int drive_pngSize;
extern const char small_switch_left_orange_png[];
extern const int small_switch_left_orange_pngSize;
extern const char small_switch_right_orange_png[];
extern const int small_switch_right_orange_pngSize;
extern const char small_switch_left_brown_png[];
extern const int small_switch_left_brown_pngSize;
extern const char resonate_on_png[];
extern const int resonate_on_pngSize;
extern const char resonate_off_png[];
extern const int resonate_off_pngSize;
extern const char big_chain_on_png[];
extern const int big_chain_on_pngSize;
extern const char big_chain_off_png[];
extern const int big_chain_off_pngSize;
extern const char blank_on_png[];
extern const int blank_on_pngSize;
extern const char pillow_on_png[];
extern const int pillow_on_pngSize;
extern const char small_chain_on_png[];
extern const int small_chain_on_pngSize;
extern const char pillow_off_png[];
extern const int pillow_off_pngSize;
extern const char small_chain_off_png[];
extern const int small_chain_off_pngSize;
extern const char blank_off_png[];
extern const int blank_off_pngSize;
extern const char mono_on_png[];
extern const int mono_on_pngSize;
extern const char mono_off_png[];
extern const int mono_off_pngSize;
extern const char stereo_off_png[];
extern const int stereo_off_pngSize;
extern const char stereo_on_png[];
extern const int stereo_on_pngSize;
extern const char sync_off_png[];
extern const int sync_off_pngSize;
extern const char sync_on_png[];
extern const int sync_on_pngSize;
extern const char three_way_switch_png[];
extern const int three_way_switch_pngSize;

// Samples: the chain and the hidden sample
extern const char chain1_flac[];
extern const int chain1_flacSize;
extern const char velmont_ogg[];
extern const int velmont_oggSize;

// Gong impulse responses (24-bit FLAC, 48 kHz)
extern const char _0dB_Medium_Sweeps_EXP_flac[];
extern const int _0dB_Medium_Sweeps_EXP_flacSize;
extern const char _0dB_Medium_Sweeps_GEFELL_flac[];
extern const int _0dB_Medium_Sweeps_GEFELL_flacSize;
extern const char _0dB_Medium_Sweeps_RIBBON_flac[];
extern const int _0dB_Medium_Sweeps_RIBBON_flacSize;
extern const char _16dB_Soft_Sweep_EXP_flac[];
extern const int _16dB_Soft_Sweep_EXP_flacSize;
extern const char _16dB_Soft_Sweep_GEFELL_flac[];
extern const int _16dB_Soft_Sweep_GEFELL_flacSize;
extern const char _16dB_Soft_Sweep_RIBBON_flac[];
extern const int _16dB_Soft_Sweep_RIBBON_flacSize;

// Slaps on the gong's case
extern const char Slap1_ogg[];
extern const int Slap1_oggSize;
extern const char Slap2_ogg[];
extern const int Slap2_oggSize;
extern const char Slap3_ogg[];
extern const int Slap3_oggSize;
extern const char Slap4_ogg[];
extern const int Slap4_oggSize;
extern const char Slap5_ogg[];
extern const int Slap5_oggSize;
extern const char Slap6_ogg[];
extern const int Slap6_oggSize;

/** Number of embedded files. */
constexpr int namedResourceListSize = 88;

/** The identifiers of the embedded files, in table order. */
extern const char* namedResourceList[];

/** The source file names of the embedded files, in the same order as namedResourceList. */
extern const char* sourceFilenames[];

/** Looks a file up by identifier.

    Hashes the identifier (h = 31 * h + c over its bytes read as signed chars, 32-bit unsigned,
    starting at 0) and returns the file whose identifier has that hash, setting numBytes to its
    length. An unknown identifier or a null pointer sets numBytes to 0 and returns nullptr.
*/
const char* getNamedResource (const char* resourceNameUTF8, int& numBytes);

/** Returns the source file name of the file with this identifier (exact, case-sensitive match
    against namedResourceList), or nullptr when there is none. */
const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);

} // namespace EmbeddedResources
