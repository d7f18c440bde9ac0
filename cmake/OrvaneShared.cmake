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
