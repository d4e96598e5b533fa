# Test, benchmark and fuzz sources get line tables as their only debug
# information (in the build types that have any): backtraces, profiles,
# breakpoints and stepping by line, and sanitizer reports need no more, and
# the rest is a sixth of such a unit's compile. The libraries and the program
# keep the build type's whole information, unless LUMARTI_LINE_TABLES_ONLY
# gives them line tables too: a build made to run the tests (tools/dev.sh
# test) has no use for the rest, which is a fifth of a library unit's compile
# and two thirds of its object file. A directory of test, benchmark or
# fuzz sources adds LUMARTI_LINE_TABLES_OPTIONS to its targets' compile
# options.
option(LUMARTI_FULL_DEBUG_INFO "Full debug information in test, benchmark and fuzz sources (else line tables only)"
       OFF)
option(LUMARTI_LINE_TABLES_ONLY "Line tables as the only debug information in every source, the libraries' too" OFF)
set(LUMARTI_LINE_TABLES_OPTIONS "")
if(NOT LUMARTI_FULL_DEBUG_INFO OR LUMARTI_LINE_TABLES_ONLY)
    set(LUMARTI_LINE_TABLES_OPTIONS $<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
endif()
# Compile options follow the build type's flags, so this -g1 wins over their -g.
if(LUMARTI_LINE_TABLES_ONLY)
    add_compile_options(${LUMARTI_LINE_TABLES_OPTIONS})
endif()
