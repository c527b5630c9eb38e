# How the suite is compiled and linked so that a clean build and its tests fit a small machine.

# Line tables are debug information enough for the everyday build: backtraces and debuggers still
# name every function and line. Variables and types cost a third of the compile time on top.
option(SUITE_FULL_DEBUG_INFO "Full debug information (variables, types) in RelWithDebInfo builds" OFF)
if(NOT SUITE_FULL_DEBUG_INFO)
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
endif()

# lld links the suite's programs several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld SUITE_HAVE_LLD)
if(SUITE_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
# A program keeps only the code it reaches and names only the shared libraries that code calls:
# one that links the course store for its files does not load GStreamer and the rest at
# every start. A batch of sources is one object, so the linker drops per function, not per object.
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(LINKER:--gc-sections LINKER:--as-needed)

# Test code is compiled without optimisation: the tests' assertion macros make large functions that
# the optimiser spends most of a test's compile time on, and the code under test keeps its flags.
function(suite_test_build_flags target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0>)
endfunction()

# Precompiled headers: GoogleTest, wx and the standard library are parsed once per family of
# targets that share their compile flags, not once per source file. Two families: the test
# programs and their kits without windows (-O0, see above), and the window libraries and programs
# above UiKit. Each family's header is made by a target of its own; every member reuses it. GCC
# maps a precompiled header copy-on-write and writes to most of its pages, which costs system
# time in proportion to the header's size: the window tests' header (GoogleTest, wx and the
# standard library together) cost them more than parsing their headers, so they have none. A
# member whose flags stray from its family's gets GCC's "invalid PCH" warning and parses the
# headers itself. CMAKE_DISABLE_PRECOMPILE_HEADERS=ON turns them off.
set(SUITE_PCH_STD <algorithm> <chrono> <filesystem> <fstream> <functional> <map> <memory> <string> <thread>
    <vector>)
set(SUITE_PCH_WX <wx/button.h> <wx/dialog.h> <wx/frame.h> <wx/msgdlg.h> <wx/panel.h> <wx/sizer.h>
    <wx/stattext.h> <wx/textctrl.h>)

# The targets whose compile flags a target takes in: those it links and, through them, what they
# pass on.
function(suite_compile_closure target out)
  set(seen "")
  get_target_property(pending ${target} LINK_LIBRARIES)
  while(pending)
    list(POP_FRONT pending dep)
    if(NOT TARGET "${dep}" OR dep IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${dep})
    get_target_property(passed ${dep} INTERFACE_LINK_LIBRARIES)
    if(passed)
      list(FILTER passed EXCLUDE REGEX "^\\$<LINK_ONLY:")
      list(APPEND pending ${passed})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# All targets defined in the directory and below.
function(suite_targets_below dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    suite_targets_below(${sub} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(suite_precompiled_headers)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS OR NOT TARGET uikit)
    return()
  endif()
  # The test programs and the test kits they share are compiled alike.
  get_property(tests GLOBAL PROPERTY SUITE_TEST_TARGETS)
  get_property(kits GLOBAL PROPERTY SUITE_TEST_KITS)
  list(APPEND tests ${kits})
  set(empty ${PROJECT_SOURCE_DIR}/cmake/Precompiled.cpp)
  add_library(suite_pch_tests OBJECT ${empty})
  target_link_libraries(suite_pch_tests PRIVATE GTest::gtest)
  suite_test_definitions(suite_pch_tests)
  suite_test_build_flags(suite_pch_tests)
  target_precompile_headers(suite_pch_tests PRIVATE <gtest/gtest.h> ${SUITE_PCH_STD})
  add_library(suite_pch_wx OBJECT ${empty})
  target_link_libraries(suite_pch_wx PRIVATE uikit)
  target_precompile_headers(suite_pch_wx PRIVATE ${SUITE_PCH_STD} ${SUITE_PCH_WX})

  suite_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$" OR target MATCHES "^suite_pch_"
       OR "${options}" MATCHES "-fsanitize")
      continue()
    endif()
    suite_compile_closure(${target} closure)
    set(windows OFF)
    if("uikit" IN_LIST closure)
      set(windows ON)
    endif()
    if(target IN_LIST tests)
      if(NOT windows)
        target_precompile_headers(${target} REUSE_FROM suite_pch_tests)
      endif()
    elseif(windows)
      target_precompile_headers(${target} REUSE_FROM suite_pch_wx)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL suite_precompiled_headers)

# Unity builds: a library's sources are compiled in batches, one translation unit each, so the
# headers are parsed and their inline code compiled once per batch rather than once per source.
# This halves the compile time of the window libraries. Test programs are one source each and stay
# as they are. A target that sets UNITY_BUILD itself keeps its choice, and -DCMAKE_UNITY_BUILD=OFF
# turns them all off. Names at file scope (anonymous namespaces included) must therefore be unique
# within a library.
set(SUITE_UNITY_BATCH_SIZE 16)
function(suite_unity_builds)
  suite_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(unity ${target} UNITY_BUILD)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$" OR NOT unity STREQUAL "unity-NOTFOUND"
       OR count LESS 2)
      continue()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${SUITE_UNITY_BATCH_SIZE})
    # GCC takes a class defined in a batched source for one defined in a header, and warns when
    # it uses that source's anonymous namespace.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endforeach()
endfunction()
cmake_language(DEFER CALL suite_unity_builds)
