# JUCE's modules, compiled once into one static library. Every target that links orvane_juce sees
# the same module configuration through the compile definitions exported below.

add_library(orvane_juce STATIC)

target_link_libraries(orvane_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_opengl
        juce::juce_audio_basics
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_audio_devices
        juce::juce_dsp
        juce::juce_cryptography
        juce::juce_recommended_config_flags)

target_compile_definitions(orvane_juce
    PRIVATE
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_STANDALONE_APPLICATION=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_USE_DARK_SPLASH_SCREEN=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        # Debian strips the bundled third-party code; the system libraries below replace it.
        JUCE_INCLUDE_FLAC_CODE=0
        JUCE_INCLUDE_OGGVORBIS_CODE=0
        JUCE_INCLUDE_PNGLIB_CODE=0
        JUCE_INCLUDE_JPEGLIB_CODE=0
        JUCE_INCLUDE_ZLIB_CODE=0
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_PLUGINHOST_VST=1
        JUCE_PLUGINHOST_VST3=0
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_PLUGINHOST_LV2=0
        JUCE_VST3_CAN_REPLACE_VST2=0)

# JUCE's VST 2.4 hosting code (and, through the re-export below, the VST 2.4 deliverable) must see
# the speaker arrangement layout that JUCE assumes; see OrvaneVst2Headers.cmake.
include("${CMAKE_CURRENT_LIST_DIR}/OrvaneVst2Headers.cmake")
target_include_directories(orvane_juce BEFORE PRIVATE "${ORVANE_VST2_INCLUDE_DIR}")

# Re-export what the modules need from their users without re-adding the module sources.
target_include_directories(orvane_juce INTERFACE $<TARGET_PROPERTY:orvane_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(orvane_juce INTERFACE $<TARGET_PROPERTY:orvane_juce,COMPILE_DEFINITIONS>)

find_package(PkgConfig REQUIRED)
pkg_check_modules(ORVANE_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisfile vorbisenc ogg libpng libjpeg zlib freetype2 alsa gl)
find_package(Threads REQUIRED)

target_link_libraries(orvane_juce PUBLIC PkgConfig::ORVANE_SYSTEM_LIBS Threads::Threads ${CMAKE_DL_LIBS} rt)

# Warning level for the project's own code (JUCE's module sources are compiled without it).
add_library(orvane_warnings INTERFACE)
target_link_libraries(orvane_warnings INTERFACE juce::juce_recommended_warning_flags)
# The gcc builds hold warnings as errors. A fuzzing build uses clang, whose recommended set warns of
# more (field shadowing among them); there they are shown but do not stop the build.
if(NOT ORVANE_FUZZ)
    target_compile_options(orvane_warnings INTERFACE -Werror)
endif()

# JUCE's FLAC decoder shifts negative samples left, which UBSan reports; that code is JUCE's, and the
# sanitizer build keeps checking ours.
if(ORVANE_SANITIZE)
    target_compile_options(orvane_juce PRIVATE -fno-sanitize=shift-base)
endif()
