# All of the project's own code (framework and plug-in) in one static library that both
# deliverables, the tests and the tools link.

file(GLOB_RECURSE ORVANE_SHARED_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/framework/*.cpp"
    "${PROJECT_SOURCE_DIR}/plugin/*.cpp")
file(GLOB_RECURSE ORVANE_SHARED_HEADERS CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/framework/*.h"
    "${PROJECT_SOURCE_DIR}/plugin/*.h")

add_library(orvane_shared STATIC ${ORVANE_SHARED_SOURCES} ${ORVANE_SHARED_HEADERS})
target_include_directories(orvane_shared PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(orvane_shared
    PUBLIC orvane_juce
    PRIVATE orvane_warnings)
target_compile_definitions(orvane_shared PUBLIC
    ORVANE_VERSION_STRING="${PROJECT_VERSION}")

# A short fixed text that names the build in the About window: the commit the build was configured
# from, or the value given with -DORVANE_BUILD_ID. Only the About window sees it, so a new commit
# rebuilds one file.
if(NOT ORVANE_BUILD_ID)
    execute_process(COMMAND git rev-parse --short=8 HEAD
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
        OUTPUT_VARIABLE ORVANE_BUILD_ID
        OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET)
    if(NOT ORVANE_BUILD_ID)
        set(ORVANE_BUILD_ID "local")
    endif()
endif()
set_property(SOURCE "${PROJECT_SOURCE_DIR}/framework/ui/AboutWindow.cpp" APPEND PROPERTY
    COMPILE_DEFINITIONS ORVANE_BUILD_ID="${ORVANE_BUILD_ID}")
