# Warning flags for the project's own targets (not for third-party code).
# The set is chosen per compiler, so that GCC and clang both build the tree
# warning-free under LUMARTI_WERROR: a flag one of them lacks is an error
# there, not a warning.
set(LUMARTI_WARNING_FLAGS -Wall -Wextra -Wnon-virtual-dtor)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A local hiding another local or a parameter; members and globals may be
    # hidden on purpose.
    list(APPEND LUMARTI_WARNING_FLAGS -Wshadow=local)
    if(LUMARTI_UNITY_BUILD)
        # GCC warns when a class defined outside the main file uses a type
        # from an anonymous namespace. In a combined unit every source is
        # outside the main file, so each test fixture in a file's own
        # namespace would be reported.
        list(APPEND LUMARTI_WARNING_FLAGS -Wno-subobject-linkage)
    endif()
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # clang has no local-only form: -Wshadow also covers members and globals
    # (the tree keeps clear of those too); -Wshadow-uncaptured-local adds the
    # lambda parameters GCC's local form covers.
    list(APPEND LUMARTI_WARNING_FLAGS -Wshadow -Wshadow-uncaptured-local)
endif()

function(lumarti_warnings target)
    target_compile_options(${target} PRIVATE ${LUMARTI_WARNING_FLAGS})
    if(LUMARTI_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
