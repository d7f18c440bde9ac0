# VST 2.4 declarations for JUCE's plug-in client and JUCE's VST 2.4 hosting code.
#
# Debian's fst-dev declares VstSpeakerArrangement::speakers as a flexible array member, so that
# sizeof (VstSpeakerArrangement) covers only its two leading ints. JUCE's VST code sizes its speaker
# arrangement blocks as sizeof (VstSpeakerArrangement) plus the channels beyond eight, i.e. it
# assumes the struct already holds eight speakers, and then writes the speakers of a stereo layout
# past the end of an 8-byte heap block. We therefore generate a copy of the fst headers into the
# build tree with an eight-entry array, put it first on the include path of every translation unit
# that compiles JUCE's VST code, and fail the configure step when fst's declaration is not the one
# this patch expects.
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
set(orvane_fst_flexible_array "t_fstSpeakerProperties speakers[];")
set(orvane_fst_fixed_array "t_fstSpeakerProperties speakers[${orvane_vst2_speakers_in_struct}];")

file(READ "${ORVANE_FST_DIR}/fst.h" orvane_fst_text)
string(FIND "${orvane_fst_text}" "${orvane_fst_flexible_array}" orvane_fst_first)
string(FIND "${orvane_fst_text}" "${orvane_fst_flexible_array}" orvane_fst_last REVERSE)
if(orvane_fst_first EQUAL -1 OR NOT orvane_fst_first EQUAL orvane_fst_last)
    message(FATAL_ERROR
        "${ORVANE_FST_DIR}/fst.h does not declare VstSpeakerArrangement::speakers exactly once as "
        "'${orvane_fst_flexible_array}'; check the speaker arrangement layout against JUCE's VST code "
        "before building.")
endif()
string(REPLACE "${orvane_fst_flexible_array}"
    "${orvane_fst_fixed_array} /* Orvane: sized as JUCE's VST code assumes */"
    orvane_fst_text "${orvane_fst_text}")

# Written through a staging file so that an unchanged header keeps its time stamp (no rebuild).
file(WRITE "${CMAKE_BINARY_DIR}/generated/fst.h.staged" "${orvane_fst_text}")
configure_file("${CMAKE_BINARY_DIR}/generated/fst.h.staged" "${orvane_vst2_header_dir}/fst.h" COPYONLY)
foreach(header aeffect.h aeffectx.h)
    configure_file("${ORVANE_FST_DIR}/${header}" "${orvane_vst2_header_dir}/${header}" COPYONLY)
endforeach()

# Re-run the configure step when Debian updates the headers.
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${ORVANE_FST_DIR}/fst.h" "${ORVANE_FST_DIR}/aeffect.h" "${ORVANE_FST_DIR}/aeffectx.h")
