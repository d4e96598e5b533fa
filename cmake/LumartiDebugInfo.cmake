# Test, benchmark and fuzz sources get line tables as their only debug
# information (in the build types that have any): backtraces, profiles,
# breakpoints and stepping by line, and sanitizer reports need no more, and
# the rest is a sixth of such a unit's compile. The libraries and the program
# keep the build type's whole information. A directory of such sources adds
# LUMARTI_LINE_TABLES_OPTIONS to its targets' compile options.
option(LUMARTI_FULL_DEBUG_INFO "Full debug information in test, benchmark and fuzz sources (else line tables only)"
       OFF)
set(LUMARTI_LINE_TABLES_OPTIONS "")
if(NOT LUMARTI_FULL_DEBUG_INFO)
    set(LUMARTI_LINE_TABLES_OPTIONS $<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
endif()
