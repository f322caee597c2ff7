# Run by ctest at its start (a TEST_INCLUDE_FILES script of the folder of a test program): makes one
# CTest test per GoogleTest suite of the program, so that the cases of a suite share one process and
# pay the program's start (Qt's among it) once. The suites are listed by the program itself
# (--gtest_list_tests) and kept in a file beside it until the program is built anew.
#
# Set by the include file that yarven_test writes: yarven_suite_exe, yarven_suite_list (the kept
# file), yarven_suite_timeout, yarven_suite_environment, yarven_suite_program (the test program's
# target name), yarven_suite_cmake (the cmake that configured the build).

if(NOT EXISTS "${yarven_suite_exe}")
    # Not built: one failing test says so instead of silently running nothing.
    add_test("${yarven_suite_program}_NOT_BUILT" "${yarven_suite_exe}")
    return()
endif()

if(NOT EXISTS "${yarven_suite_list}" OR "${yarven_suite_exe}" IS_NEWER_THAN "${yarven_suite_list}")
    execute_process(
        COMMAND "${yarven_suite_cmake}" -E env ${yarven_suite_environment}
                "${yarven_suite_exe}" --gtest_list_tests
        OUTPUT_VARIABLE listing
        RESULT_VARIABLE result
        TIMEOUT 60)
    if(NOT result EQUAL 0)
        message(WARNING "${yarven_suite_exe} --gtest_list_tests failed (${result}); its tests are not run")
        add_test("${yarven_suite_program}_NOT_LISTED" "${yarven_suite_exe}" --gtest_list_tests)
        return()
    endif()
    # A suite line starts in the first column and ends with '.', maybe followed by a "# TypeParam"
    # comment; case lines are indented. A value in a comment may hold ';' or brackets, which would
    # split or join CMake's list elements.
    string(REPLACE ";" "," listing "${listing}")
    string(REPLACE "[" "(" listing "${listing}")
    string(REPLACE "]" ")" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(script "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
            set(suite "${CMAKE_MATCH_1}")
            # A suite disabled whole is not run, as GoogleTest itself does not run it.
            if(suite MATCHES "(^|/)DISABLED_")
                continue()
            endif()
            string(APPEND script
                "add_test([==[${suite}]==] [==[${yarven_suite_exe}]==] [==[--gtest_filter=${suite}.*]==])\n"
                "set_tests_properties([==[${suite}]==] PROPERTIES TIMEOUT ${yarven_suite_timeout}"
                " ENVIRONMENT [==[${yarven_suite_environment}]==])\n")
        endif()
    endforeach()
    file(WRITE "${yarven_suite_list}" "${script}")
endif()
include("${yarven_suite_list}")
