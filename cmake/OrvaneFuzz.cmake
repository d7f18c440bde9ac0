# Fuzzing builds (ORVANE_FUZZ): every target gets libFuzzer's coverage hooks and AddressSanitizer,
# so that the fuzz targets in tools/fuzz see into JUCE as well as into our code. UndefinedBehavior
# checks are added to our own code only (tools/fuzz/CMakeLists.txt), and libFuzzer's main only to
# the fuzz targets. Needs clang: configure with CC=clang CXX=clang++.
if(NOT ORVANE_FUZZ)
    return()
endif()

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ORVANE_FUZZ needs clang (configure with CC=clang CXX=clang++)")
endif()
if(ORVANE_SANITIZE OR ORVANE_TSAN)
    message(FATAL_ERROR "ORVANE_FUZZ brings its own sanitizers: turn ORVANE_SANITIZE and ORVANE_TSAN off")
endif()

add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
