# The sanitizer build: the libraries without windows, their tests and the fuzz targets (fuzz/),
# built by clang with AddressSanitizer and UndefinedBehaviorSanitizer in a folder of its own,
# <build>/sanitize, configured with SUITE_SANITIZE. The main build makes it with the target
# "sanitize" (scripts/test.sh does), and its ctest runs the sanitized tests under the label
# "sanitize" and their own labels (the fuzz runs carry "sanitize" and "fuzz").
#
# Each test of the libraries without windows is built and run once: in the sanitizer build where
# clang is at hand, in the main build where it is not (or with SUITE_TESTS_IN_SANITIZE_BUILD=OFF).
# Either way it keeps its name's stem and its labels, so "ctest -L foundation" runs it.

# The labels (first word of a test's name) whose tests the sanitizer build runs; tests that run
# office programs or a browser stay in the main build.
set(SUITE_SANITIZED_LABELS foundation desktop coursestore bookstore serversession sync coursemirror roompublisher
                           converters scripttidy asf courseserver)
set(SUITE_UNSANITIZED_TESTS
  desktop_DocBridgeTest desktop_OfficeRunTest desktop_PdfPicturesTest desktop_FileTypeTest
  coursestore_OfficeConversionTest coursestore_WordDocumentTest coursestore_OutsideEditTest)
# Cases the sanitizer build cannot run: minutes in outside code under the sanitizer's allocator
# (libmdb's buffers for 1,500 rows), or an address space limit that its shadow memory exceeds. The
# main build runs them alone from its own build of the test.
set(SUITE_MAIN_BUILD_CASES_converters_JetTextBookTest JetTextBook.LongPagesAndManyRows)
set(SUITE_MAIN_BUILD_CASES_foundation_AsfFileTest AsfFile.StreamWithoutPacketsTakesNoMemoryForItsPacketSize)

# Sets <out> to TRUE when the sanitizer build runs the test program <target> (<label>_<File>).
function(suite_sanitized_test target out)
  string(REGEX REPLACE "_.*" "" label ${target})
  if(label IN_LIST SUITE_SANITIZED_LABELS AND NOT target MATCHES "UiTest$" AND NOT target IN_LIST SUITE_UNSANITIZED_TESTS)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

option(SUITE_SANITIZE "This is the sanitizer build (clang): only fuzz/ and what it needs are built" OFF)

if(SUITE_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The sanitizer build needs clang (libFuzzer); configure it through the main build's target sanitize")
  endif()
  # Line tables are enough for the reports' stacks. Without optimisation the build takes 40 per
  # cent less time, which the test command's time limit needs more than faster runs.
  set(CMAKE_C_FLAGS_SANITIZE "-O0 -gline-tables-only")
  set(CMAKE_CXX_FLAGS_SANITIZE "-O0 -gline-tables-only")
  # Every report ends the program: a test or a fuzz run with a finding fails. The coverage
  # instrumentation lets libFuzzer see into the libraries; plain programs run without it.
  set(SUITE_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fsanitize=fuzzer-no-link)
  add_compile_options(-fno-omit-frame-pointer ${SUITE_SANITIZE_FLAGS})
  # lld links the many test programs in half the time of the system linker.
  add_link_options(-fsanitize=address,undefined -fuse-ld=lld)
  # The folders of windows only are left out; the others are configured whole and only what fuzz/
  # asks for is built.
  set(SUITE_SKIPPED_FOLDERS uikit promptkit htmlpane coursestudio sitecomposer lecturecapture voduzadoroz bench)
  set(SUITE_SUBDIR_OPTIONS EXCLUDE_FROM_ALL)

  # The test files themselves: AddressSanitizer only (and fuzz/ precompiles their common headers),
  # which takes a fifth of the time to compile their test macros; UBSan and the coverage stay on
  # the code they drive.
  function(suite_sanitize_test_file target)
    get_target_property(options ${target} COMPILE_OPTIONS)
    list(REMOVE_ITEM options ${SUITE_SANITIZE_FLAGS})
    set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "${options};-fsanitize=address")
  endfunction()
  return()
endif()

set(SUITE_SANITIZE_DIR ${CMAKE_BINARY_DIR}/sanitize)
find_program(SUITE_CLANG NAMES clang-14 clang)
find_program(SUITE_CLANGXX NAMES clang++-14 clang++)
option(SUITE_TESTS_IN_SANITIZE_BUILD "The tests without windows run in the sanitizer build alone (needs clang)" ON)
set(SUITE_SANITIZE_RUNS_TESTS OFF)
if(SUITE_CLANG AND SUITE_CLANGXX)
  set(SUITE_SANITIZE_RUNS_TESTS ${SUITE_TESTS_IN_SANITIZE_BUILD})
  # Configured once, with this build's compiler launcher (ccache); later builds re-run its
  # configuration themselves when a CMakeLists changes.
  add_custom_command(OUTPUT ${SUITE_SANITIZE_DIR}/build.ninja
    COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${SUITE_SANITIZE_DIR} -G Ninja -DSUITE_SANITIZE=ON
            -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_C_COMPILER=${SUITE_CLANG} -DCMAKE_CXX_COMPILER=${SUITE_CLANGXX}
            "-DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}"
            "-DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}"
    COMMENT "Configuring the sanitizer build in ${SUITE_SANITIZE_DIR}" VERBATIM)
  add_custom_target(sanitize COMMAND ${CMAKE_COMMAND} --build ${SUITE_SANITIZE_DIR}
    DEPENDS ${SUITE_SANITIZE_DIR}/build.ninja USES_TERMINAL)
else()
  add_custom_target(sanitize COMMAND ${CMAKE_COMMAND} -E echo "The sanitizer build needs clang (scripts/apt-packages.txt)"
    COMMAND ${CMAKE_COMMAND} -E false)
endif()

# The sanitizer build's tests join this build's ctest; until that build exists one failing test,
# under every label whose tests it runs, says how to make it.
set(missing_labels sanitize)
if(SUITE_SANITIZE_RUNS_TESTS)
  list(APPEND missing_labels ${SUITE_SANITIZED_LABELS})
endif()
set(sanitize_include ${CMAKE_BINARY_DIR}/SanitizeTests.cmake)
file(WRITE ${sanitize_include}
  "if(EXISTS \"${SUITE_SANITIZE_DIR}/SanitizeTests.cmake\")\n"
  "  include(\"${SUITE_SANITIZE_DIR}/SanitizeTests.cmake\")\n"
  "else()\n"
  "  add_test(sanitize_build_missing /bin/sh -c \"echo 'No sanitizer build: cmake --build ${CMAKE_BINARY_DIR} --target sanitize'; exit 1\")\n"
  "  set_tests_properties(sanitize_build_missing PROPERTIES LABELS \"${missing_labels}\")\n"
  "endif()\n")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${sanitize_include})
