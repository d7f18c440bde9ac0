# Installation of the deliverables into the user's plug-in folders.
#
# orvane_install_plugin(<target> <folder> <cache variable>) installs the target's file into
# <cache variable> when that is set, else into $HOME/<folder>, with HOME read when the install runs
# (so `HOME=/tmp/try cmake --install build` installs into a scratch folder). Installing the same
# target twice is ignored, so both the target's own list and the top level may ask for it.

include_guard(GLOBAL)

function(orvane_install_plugin target folder cache_variable)
    get_property(done GLOBAL PROPERTY ORVANE_INSTALLED_PLUGINS)
    if(target IN_LIST done)
        return()
    endif()
    set_property(GLOBAL APPEND PROPERTY ORVANE_INSTALLED_PLUGINS ${target})

    set(${cache_variable} "" CACHE PATH
        "Folder to install ${target} into (empty: \$HOME/${folder} at install time)")

    install(CODE "
        set(orvane_destination \"${${cache_variable}}\")
        if(NOT orvane_destination)
            if(NOT DEFINED ENV{HOME} OR \"\$ENV{HOME}\" STREQUAL \"\")
                message(FATAL_ERROR \"HOME is not set; set ${cache_variable} instead\")
            endif()
            set(orvane_destination \"\$ENV{HOME}/${folder}\")
        endif()
        file(INSTALL DESTINATION \"\${orvane_destination}\" TYPE MODULE
            FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                WORLD_READ WORLD_EXECUTE
            FILES \"$<TARGET_FILE:${target}>\")
        ")
endfunction()
