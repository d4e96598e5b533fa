# Compiles go through ccache when it is installed and the caller chose no
# launcher of their own. Precompiled headers are cached too: ccache needs to
# be told that a header's macros and time stamps may be taken on trust.
# CCACHE_DISABLE=1 in the environment turns it off for one build.
if(NOT CMAKE_CXX_COMPILER_LAUNCHER AND NOT CMAKE_C_COMPILER_LAUNCHER)
    find_program(LUMARTI_CCACHE_PROGRAM ccache)
    mark_as_advanced(LUMARTI_CCACHE_PROGRAM)
    if(LUMARTI_CCACHE_PROGRAM)
        set(_launcher ${CMAKE_COMMAND} -E env
            CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
            ${LUMARTI_CCACHE_PROGRAM})
        set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
        set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
        if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
            # A time stamp inside a clang PCH would make every cached use of it stale.
            add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
        endif()
    endif()
endif()
