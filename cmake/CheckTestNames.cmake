# Run as a test (cmake -P): fails when a CTest name carries a printed test
# parameter. Such names hold raw object bytes and pointers, differ from build
# to build, and cannot be picked out with ctest -R.
#   -DCTEST=<ctest> -DBUILD_DIR=<build folder>
execute_process(COMMAND ${CTEST} --test-dir ${BUILD_DIR} -N
                RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE listing)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "ctest -N failed:\n${listing}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*(GetParam\\(\\)|-byte object <)[^\n]*" printed "${listing}")
if(printed)
    list(LENGTH printed count)
    list(JOIN printed "\n" lines)
    message(FATAL_ERROR "${count} test names carry a printed parameter:\n${lines}")
endif()
