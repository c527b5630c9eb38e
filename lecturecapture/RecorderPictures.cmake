# The recorder's pointers ("Cursors": each .cur with its .gif) and its recording-state pictures
# (Recording.gif, Paused.gif) lie in the program folder, where the recorder looks for them.
file(GLOB recorder_picture_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/sysdata/Cursors/* ${PROJECT_SOURCE_DIR}/sysdata/Recorder/*)
set(recorder_pictures_stamp ${CMAKE_CURRENT_BINARY_DIR}/recorder_pictures.stamp)
add_custom_command(OUTPUT ${recorder_pictures_stamp}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/sysdata/Cursors ${SUITE_PROGRAM_DIR}/Cursors
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/sysdata/Recorder ${SUITE_PROGRAM_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${recorder_pictures_stamp}
  DEPENDS ${recorder_picture_files}
  COMMENT "Laying out the recorder's pointers and state pictures in the program folder")
add_custom_target(recorder_pictures ALL DEPENDS ${recorder_pictures_stamp})
foreach(test ${recorder_tests})
  get_filename_component(name ${test} NAME_WE)
  add_dependencies(recorder_${name} recorder_pictures)
endforeach()
# The window tests drive the dialogs with PromptKit's test kit and read their windows' pixels through GTK.
pkg_check_modules(RECORDER_GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
file(GLOB recorder_ui_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*UiTest.cpp)
foreach(src ${recorder_ui_tests})
  get_filename_component(name ${src} NAME_WE)
  if(TARGET recorder_${name})
    target_link_libraries(recorder_${name} PRIVATE htmlpane_testsupport PkgConfig::RECORDER_GTK3)
  endif()
endforeach()
