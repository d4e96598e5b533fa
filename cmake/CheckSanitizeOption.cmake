# Run as a test (cmake -P): configures a scratch build with the sanitizers on,
# then off again, and checks that the sanitizer run left the allocator option
# as the user set it and that the second configuration has the pooled
# allocator back.
#   -DSOURCE_DIR=<tree> -DWORK_DIR=<scratch folder> -DGENERATOR=<generator>
#   -DC_COMPILER=<cc> -DCXX_COMPILER=<c++>
foreach(var SOURCE_DIR WORK_DIR GENERATOR C_COMPILER CXX_COMPILER)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})

function(configure_scratch sanitize)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G ${GENERATOR}
                -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
                -DLUMARTI_BUILD_TESTS=OFF -DLUMARTI_BUILD_BENCH=OFF -DLUMARTI_SANITIZE=${sanitize}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "configuring with LUMARTI_SANITIZE=${sanitize} failed:\n${output}")
    endif()
endfunction()

# Whether the generated build has the pooled global operator new (every
# generator gives each target a folder of its own).
function(pooled_allocator_built out)
    if(IS_DIRECTORY ${WORK_DIR}/toolkit/CMakeFiles/lumarti_global_new.dir)
        set(${out} ON PARENT_SCOPE)
    else()
        set(${out} OFF PARENT_SCOPE)
    endif()
endfunction()

configure_scratch(ON)
load_cache(${WORK_DIR} READ_WITH_PREFIX cached_ LUMARTI_SYSTEM_ALLOCATOR)
if(cached_LUMARTI_SYSTEM_ALLOCATOR)
    message(FATAL_ERROR "LUMARTI_SANITIZE=ON wrote LUMARTI_SYSTEM_ALLOCATOR=${cached_LUMARTI_SYSTEM_ALLOCATOR} into the cache")
endif()
pooled_allocator_built(pooled)
if(pooled)
    message(FATAL_ERROR "LUMARTI_SANITIZE=ON still builds the pooled global operator new")
endif()

configure_scratch(OFF)
pooled_allocator_built(pooled)
if(NOT pooled)
    message(FATAL_ERROR "after LUMARTI_SANITIZE=OFF the pooled global operator new is not built")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
