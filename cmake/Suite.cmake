# Shared build helpers.

# suite_tests(<label> LIBS <libraries...> [UI_LIBS <libraries...>])
# Every tests/*Test.cpp of the calling folder becomes one test program and one ctest test, labelled
# <label>. Files in tests/support/ are compiled into a library the test programs share; UI_LIBS and
# the files in tests/support/ui/ (a library of their own) are linked by the window tests only, so
# the other tests build without windows (as the sanitizer build does).
# A test file may name further labels on a line "// ctest-labels: a b" in its first lines;
# files ending in UiTest.cpp get the label "ui" and run on a virtual display when none is set.
function(suite_tests label)
  cmake_parse_arguments(ST "" "" "LIBS;UI_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*Test.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
  set(support_lib "")
  if(support)
    set(support_lib ${label}_testsupport)
    # Built for the tests that link it, which may all be in the sanitizer build.
    add_library(${support_lib} STATIC EXCLUDE_FROM_ALL ${support})
    target_link_libraries(${support_lib} PUBLIC ${ST_LIBS} GTest::gtest)
    suite_test_definitions(${support_lib})
    suite_test_build_flags(${support_lib})
    set_property(GLOBAL APPEND PROPERTY SUITE_TEST_KITS ${support_lib})
  endif()
  file(GLOB ui_support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/ui/*.cpp)
  set(ui_support_lib "")
  if(ui_support)
    set(ui_support_lib ${label}_uitestsupport)
    add_library(${ui_support_lib} STATIC EXCLUDE_FROM_ALL ${ui_support})
    target_link_libraries(${ui_support_lib} PUBLIC ${support_lib} ${ST_LIBS} ${ST_UI_LIBS} GTest::gtest)
    suite_test_definitions(${ui_support_lib})
  endif()
  foreach(src ${sources})
    get_filename_component(name ${src} NAME_WE)
    set(target ${label}_${name})
    add_executable(${target} ${src})
    set(libs ${support_lib} ${ST_LIBS})
    if(name MATCHES "UiTest$")
      list(APPEND libs ${ui_support_lib} ${ST_UI_LIBS})
    endif()
    target_link_libraries(${target} PRIVATE ${libs} GTest::gtest GTest::gtest_main GTest::gmock)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    suite_test_definitions(${target})
    suite_test_build_flags(${target})
    set_property(GLOBAL APPEND PROPERTY SUITE_TEST_TARGETS ${target})
    if(TARGET suite_program_folder)
      add_dependencies(${target} suite_program_folder)
    endif()
    set(labels ${label})
    file(STRINGS ${src} extra REGEX "^// ctest-labels:" LIMIT_COUNT 1)
    if(extra)
      string(REGEX REPLACE "^// ctest-labels:[ ]*" "" extra "${extra}")
      string(REPLACE " " ";" extra "${extra}")
      list(APPEND labels ${extra})
    endif()
    if(name MATCHES "UiTest$")
      list(APPEND labels ui)
    endif()
    list(REMOVE_DUPLICATES labels)
    set_target_properties(${target} PROPERTIES SUITE_TEST_LABELS "${labels}")
    # A test the sanitizer build runs is built here only by hand, apart from the cases that
    # cannot run there (cmake/Sanitize.cmake).
    set(args "")
    if(SUITE_SANITIZE_RUNS_TESTS)
      suite_sanitized_test(${target} sanitized)
      if(sanitized AND NOT SUITE_MAIN_BUILD_CASES_${target})
        set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
        continue()
      elseif(sanitized)
        list(JOIN SUITE_MAIN_BUILD_CASES_${target} ":" cases)
        set(args --gtest_filter=${cases})
      endif()
    endif()
    if(name MATCHES "UiTest$")
      add_test(NAME ${target} COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-display $<TARGET_FILE:${target}>)
    else()
      add_test(NAME ${target} COMMAND ${target} ${args})
    endif()
    set_tests_properties(${target} PROPERTIES LABELS "${labels}" TIMEOUT 900)
    suite_test_user(${target})
  endforeach()
endfunction()

# The programs keep what their user changes in the user's own folders (XDG_CONFIG_HOME,
# XDG_CACHE_HOME, XDG_DATA_HOME): a test's land in a folder of the test's own in the build, never in
# the home of whoever runs the tests. A test that reads them back makes a user of its own.
function(suite_test_user_environment test out)
  set(user ${CMAKE_BINARY_DIR}/tests/users/${test})
  set(${out} "XDG_CONFIG_HOME=${user}/config" "XDG_CACHE_HOME=${user}/cache" "XDG_DATA_HOME=${user}/data" PARENT_SCOPE)
endfunction()

function(suite_test_user test)
  suite_test_user_environment(${test} environment)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${environment})
endfunction()

# Tests find the source tree (fixtures), the program folder and the build folder through these.
function(suite_test_definitions target)
  target_compile_definitions(${target} PRIVATE
    SUITE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SUITE_PROGRAM_DIR="${SUITE_PROGRAM_DIR}"
    SUITE_BINARY_DIR="${CMAKE_BINARY_DIR}")
endfunction()

# ctest -j runs the tests of highest cost first, the costs being what it measured in earlier runs
# (Testing/Temporary/CTestCostData.txt). A fresh build starts from cmake/TestCosts.txt, so that on
# a machine of few cores the long tests start first and none of them starts last.
function(suite_seed_test_costs)
  set(cost_data ${CMAKE_BINARY_DIR}/Testing/Temporary/CTestCostData.txt)
  if(EXISTS ${cost_data})
    return()
  endif()
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/TestCosts.txt costs REGEX "^[^#]")
  set(text "")
  foreach(line ${costs})
    string(REGEX REPLACE "^([^ ]+) ([0-9.]+)$" "\\1 1 \\2" line "${line}")
    string(APPEND text "${line}\n")
  endforeach()
  file(WRITE ${cost_data} "${text}---\n")
endfunction()
suite_seed_test_costs()

# A module of the program folder that a program loads on first use (uikit/ProgramModule.h), built
# against the wx libraries found last and the libraries given; the test programs' folder gets a copy,
# where their code looks for it as well.
#   suite_program_module(<name> <source> LIBS <libraries>...)
function(suite_program_module name source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_library(${name} MODULE ${source})
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${SUITE_PROGRAM_DIR}
                                           CXX_VISIBILITY_PRESET hidden)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(${name} PRIVATE ${wxWidgets_DEFINITIONS})
  target_compile_options(${name} PRIVATE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(${name} PRIVATE ${wxWidgets_LIBRARIES} ${ARG_LIBS})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tests
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${name}> ${CMAKE_BINARY_DIR}/tests/)
endfunction()
