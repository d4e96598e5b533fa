# Warning flags for the project's own targets (not for third-party code).
function(lumarti_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow=local -Wnon-virtual-dtor)
    if(LUMARTI_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
