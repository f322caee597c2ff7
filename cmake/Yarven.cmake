# Helpers shared by every folder's CMakeLists.txt.
include(GoogleTest)

# The environment of every test: Qt's offscreen platform and the users' locale, ru_RU.UTF-8, whose
# decimal separator is a comma (scripts/setup.sh generates it), so that the tests see what users see.
set(YARVEN_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=ru_RU.UTF-8;LANG=ru_RU.UTF-8")

# yarven_library(NAME SOURCES... [DEPS libs...])
# A static library whose public include root is the repository top, so that headers are
# included as "runtime/values/text.h".
function(yarven_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    if(ARG_DEPS)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    endif()
    yarven_precompile(${name})
endfunction()

# yarven_soname(VAR LIBRARY_FILE)
# Sets VAR to the name under which the dynamic linker finds the library (its SONAME), for a library
# that the program loads when it is first needed instead of linking it.
function(yarven_soname var library)
    get_filename_component(real "${library}" REALPATH)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${real}" OUTPUT_VARIABLE dump)
    if(NOT dump MATCHES "SONAME +([^ \n]+)")
        message(FATAL_ERROR "${library} names no SONAME")
    endif()
    set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# yarven_test(NAME SOURCES... [DEPS libs...] [TIMEOUT seconds] [OWN_MAIN] [PROCESS_PER_CASE])
# One GoogleTest program. Every GoogleTest suite of it becomes a CTest test whose cases run in one
# process, so that a suite pays the program's start (Qt's among it) once; TIMEOUT bounds each suite.
# PROCESS_PER_CASE makes every case a CTest test and process of its own, for a program whose cases
# cannot share a process. Tests run in YARVEN_TEST_ENVIRONMENT; Qt takes the process locale from
# the environment, and a program without a main of its own gets one that does the same
# (cmake/test_main.cpp).
function(yarven_test name)
    cmake_parse_arguments(ARG "OWN_MAIN;PROCESS_PER_CASE" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 60)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    if(ARG_OWN_MAIN)
        target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
    else()
        target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock yarven_test_main)
    endif()
    yarven_precompile(${name})
    # A test program's own code is compiled with light optimisation: its time is spent in the
    # libraries it tests, built as the build type says, and its large unity files compile in about
    # half the time they take at -O2.
    if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
        target_compile_options(${name} PRIVATE -O1)
    endif()
    # Test sources are compiled together (a unity build): they share GoogleTest's and Qt's
    # templates, which each would otherwise instantiate and optimise again. A file whose file-local
    # names clash with another's is left out with SKIP_UNITY_BUILD_INCLUSION.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ${YARVEN_UNITY_TESTS})
    set(environment "${YARVEN_TEST_ENVIRONMENT}")
    if(ARG_PROCESS_PER_CASE)
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${environment}")
        return()
    endif()
    # ctest lists the suites at its start (cmake/TestSuites.cmake), from the program as built.
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake)
    file(GENERATE OUTPUT ${include_file} CONTENT
"set(yarven_suite_program [==[${name}]==])
set(yarven_suite_exe [==[$<TARGET_FILE:${name}>]==])
set(yarven_suite_list [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake]==])
set(yarven_suite_timeout ${ARG_TIMEOUT})
set(yarven_suite_environment [==[${environment}]==])
set(yarven_suite_cmake [==[${CMAKE_COMMAND}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/TestSuites.cmake]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
