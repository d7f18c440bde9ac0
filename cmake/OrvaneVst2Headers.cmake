# VST 2.4 declarations for JUCE's plug-in client and JUCE's VST 2.4 hosting code.
#
# Debian's fst-dev declares VstSpeakerArrangement::speakers as a flexible array member, so that
# sizeof (VstSpeakerArrangement) covers only its two leading ints. JUCE's VST code sizes its speaker
# arrangement blocks as sizeof (VstSpeakerArrangement) plus the channels beyond eight, i.e. it
# assumes the struct already holds eight speakers, and then writes the speakers of a stereo layout
# past the end of an 8-byte heap block. We therefore generate a copy of the fst headers into the
# build tree with an eight-entry array (and the other ABI corrections listed below), put it first on
# the include path of every translation unit that compiles JUCE's VST code, and fail the configure
# step when fst's declarations are not the ones this patch expects.
#
# Result: ORVANE_VST2_INCLUDE_DIR, a folder holding pluginterfaces/vst2.x/{aeffect.h,aeffectx.h,fst.h}.

find_path(ORVANE_FST_DIR fst.h PATHS /usr/include/pluginterfaces/fst NO_DEFAULT_PATH)
if(NOT ORVANE_FST_DIR)
    find_path(ORVANE_FST_DIR pluginterfaces/fst/fst.h)
    if(ORVANE_FST_DIR)
        set(ORVANE_FST_DIR "${ORVANE_FST_DIR}/pluginterfaces/fst" CACHE PATH "fst headers" FORCE)
    endif()
endif()
if(NOT ORVANE_FST_DIR)
    message(FATAL_ERROR "fst.h not found: install Debian's fst-dev")
endif()

set(ORVANE_VST2_INCLUDE_DIR "${CMAKE_BINARY_DIR}/generated/vst2-headers")
set(orvane_vst2_header_dir "${ORVANE_VST2_INCLUDE_DIR}/pluginterfaces/vst2.x")

# JUCE's assumption: room for this many speakers inside the struct itself.
set(orvane_vst2_speakers_in_struct 8)

# Each pair: fst's declaration, and what the generated header declares instead ("%SEMI%" stands for
# a semicolon, which a CMake list cannot hold). Every declaration must occur exactly once, and each
# replacement stays on its line, so fst's line-numbered placeholder values are unchanged.
#
# Besides the speaker array, the layouts and numbers of the public VST 2.4 ABI where fst differs
# from it and JUCE's code depends on it:
# - VstPinProperties ends with 48 reserved bytes (128 in all). Hosts allocate them, and JUCE's
#   wrapper writes a terminating zero one byte past shortLabel into them; without them, a JUCE host
#   built against fst has that byte land outside its stack struct.
# - VstTimeInfo holds smpteOffset and smpteFrameRate right after the time signature (88 bytes in
#   all); fst puts two made-up fields there and the SMPTE fields after flags, past the end of a
#   real host's struct.
# - fst numbers some opcodes and flags as unknown placeholders (100000 + line, or 0 for flags), so
#   a real host's tail-size query and bypass switch, the latency and display notifications and the
#   pin flags would never meet the wrapper's; they get their ABI numbers.
set(orvane_fst_replacements
    "t_fstSpeakerProperties speakers[]"
    "t_fstSpeakerProperties speakers[${orvane_vst2_speakers_in_struct}]"
    "char shortLabel[8]%SEMI%"                             "char shortLabel[8]%SEMI% char future[48]%SEMI%"
    "int FST_UNKNOWN(currentBar), FST_UNKNOWN(magic)%SEMI%" "int smpteOffset, smpteFrameRate%SEMI%"
    "FST_UNKNOWN(int) smpteFrameRate%SEMI%"                "/* moved up */"
    "FST_UNKNOWN(int) smpteOffset%SEMI%"                   "/* moved up */"
    "FST_EFFECT_OPCODE_UNKNOWN(SetBypass),"                "FST_EFFECT_OPCODE(SetBypass, 44),"
    "FST_EFFECT_OPCODE_UNKNOWN(GetTailSize),"              "FST_EFFECT_OPCODE(GetTailSize, 52),"
    "FST_EFFECT_OPCODE_UNKNOWN(KeysRequired),"             "FST_EFFECT_OPCODE(KeysRequired, 57),"
    "FST_EFFECT_OPCODE_UNKNOWN(GetNumMidiInputChannels),"  "FST_EFFECT_OPCODE(GetNumMidiInputChannels, 78),"
    "FST_EFFECT_OPCODE_UNKNOWN(GetNumMidiOutputChannels)," "FST_EFFECT_OPCODE(GetNumMidiOutputChannels, 79),"
    "FST_HOST_OPCODE_UNKNOWN(IOChanged),"                  "FST_HOST_OPCODE(IOChanged, 13),"
    "FST_HOST_OPCODE_UNKNOWN(VendorSpecific),"             "FST_HOST_OPCODE(VendorSpecific, 35),"
    "FST_HOST_OPCODE_UNKNOWN(UpdateDisplay),"              "FST_HOST_OPCODE(UpdateDisplay, 42),"
    "FST_FLAG_UNKNOWN(PinIsActive),"                       "FST_FLAG(PinIsActive, 0),"
    "FST_FLAG_UNKNOWN(PinIsStereo),"                       "FST_FLAG(PinIsStereo, 1),"
    "FST_FLAG_UNKNOWN(PinUseSpeaker),"                     "FST_FLAG(PinUseSpeaker, 2),")

include("${CMAKE_CURRENT_LIST_DIR}/OrvaneReplaceOnce.cmake")

file(READ "${ORVANE_FST_DIR}/fst.h" orvane_fst_text)
list(LENGTH orvane_fst_replacements orvane_fst_count)
math(EXPR orvane_fst_last_pair "${orvane_fst_count} - 2")
foreach(index RANGE 0 ${orvane_fst_last_pair} 2)
    math(EXPR replacement_index "${index} + 1")
    list(GET orvane_fst_replacements ${index} original)
    list(GET orvane_fst_replacements ${replacement_index} replacement)
    string(REPLACE "%SEMI%" ";" original "${original}")
    string(REPLACE "%SEMI%" ";" replacement "${replacement}")

    orvane_replace_once(orvane_fst_text "${original}" "${replacement}" "${ORVANE_FST_DIR}/fst.h"
        "compare this fst version's declarations with JUCE's VST code before building.")
endforeach()

# fst's #warning notes (reminders to its own authors) would break every -Werror build that includes
# the header; they become comments on the same lines.
string(REGEX REPLACE "\n# *warning ([^\n]*)" "\n/* fst: \\1 */" orvane_fst_text "${orvane_fst_text}")

# Written through a staging file so that an unchanged header keeps its time stamp (no rebuild).
file(WRITE "${CMAKE_BINARY_DIR}/generated/fst.h.staged" "${orvane_fst_text}")
configure_file("${CMAKE_BINARY_DIR}/generated/fst.h.staged" "${orvane_vst2_header_dir}/fst.h" COPYONLY)
foreach(header aeffect.h aeffectx.h)
    configure_file("${ORVANE_FST_DIR}/${header}" "${orvane_vst2_header_dir}/${header}" COPYONLY)
endforeach()

# Re-run the configure step when Debian updates the headers.
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${ORVANE_FST_DIR}/fst.h" "${ORVANE_FST_DIR}/aeffect.h" "${ORVANE_FST_DIR}/aeffectx.h")
