# orvane_replace_once(TEXT_VARIABLE ORIGINAL REPLACEMENT SOURCE ADVICE)
#
# Replaces ORIGINAL, which must stand exactly once in the text held by TEXT_VARIABLE, by
# REPLACEMENT followed by a comment that names what stood there. Used to patch a copy of a
# package's source in the build tree: when the package's text has moved on (ORIGINAL missing or
# repeated), configuration stops with a message naming SOURCE and the ADVICE on what to compare.
include_guard(GLOBAL)

function(orvane_replace_once text_variable original replacement source advice)
    set(text "${${text_variable}}")
    string(FIND "${text}" "${original}" first)
    string(FIND "${text}" "${original}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "${source} does not declare '${original}' exactly once; ${advice}")
    endif()
    string(REPLACE "${original}" "${replacement} /* Orvane: was ${original} */" text "${text}")
    set(${text_variable} "${text}" PARENT_SCOPE)
endfunction()
