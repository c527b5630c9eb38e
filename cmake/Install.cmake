# The suite installed for all users of a machine: `cmake --install build --prefix PREFIX` lays out
# PREFIX/lib/yanhu as the build lays out build/bin (the programs, their modules, SysData/ and the
# pictures beside them), links the programs a teacher starts into PREFIX/bin, and registers the
# authoring programs' desktop entries and course file types under PREFIX/share. The programs write
# nothing below PREFIX: what a user changes goes to that user's own folders.
set(SUITE_INSTALL_PROGRAM_DIR lib/yanhu CACHE STRING "The program folder, relative to the installation prefix")

set(suite_installed_programs CourseStudio Voduzadoroz SiteComposer MirrorAgent CourseMirror RoomPublisher
    LectureCapture LegacyMigrator PackLoader ScriptTidy asfstamp quillpress webfetch webfetchwindow)
set(suite_started_programs CourseStudio Voduzadoroz LectureCapture RoomPublisher LegacyMigrator PackLoader)
set(suite_registered_programs CourseStudio Voduzadoroz)
set(suite_program_data SysData Template Cursors CourseStudioRes CourseMirrorRes MirrorAgentRes RoomPublisherRes
    ServerSessionRes SiteComposerRes)
set(suite_program_files Standard.prx Recording.gif Paused.gif)

set(installed "")
foreach(program ${suite_installed_programs} htmlpane-webkit coursestudio-media)
  if(TARGET ${program})
    list(APPEND installed ${program})
  endif()
endforeach()
if(NOT installed)
  return()
endif()
install(TARGETS ${installed}
  RUNTIME DESTINATION ${SUITE_INSTALL_PROGRAM_DIR}
  LIBRARY DESTINATION ${SUITE_INSTALL_PROGRAM_DIR})
foreach(folder ${suite_program_data})
  install(DIRECTORY ${SUITE_PROGRAM_DIR}/${folder} DESTINATION ${SUITE_INSTALL_PROGRAM_DIR} OPTIONAL)
endforeach()
foreach(file ${suite_program_files})
  install(FILES ${SUITE_PROGRAM_DIR}/${file} DESTINATION ${SUITE_INSTALL_PROGRAM_DIR} OPTIONAL)
endforeach()

# The links: the recorder's helpers find AsfStamp by either name, as in the build; a teacher's
# programs are found in PREFIX/bin (each finds its program folder from its own file, not the link).
file(RELATIVE_PATH from_bin /prefix/bin /prefix/${SUITE_INSTALL_PROGRAM_DIR})
install(CODE "
  set(program_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${SUITE_INSTALL_PROGRAM_DIR}\")
  file(CREATE_LINK AsfStamp \"\${program_dir}/asfstamp\" SYMBOLIC)
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  foreach(program ${suite_started_programs})
    if(EXISTS \"\${program_dir}/\${program}\")
      file(CREATE_LINK \"${from_bin}/\${program}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/\${program}\" SYMBOLIC)
    endif()
  endforeach()")

# Each authoring program registers its own desktop entry and file type (CCourseFileType) for the
# program where it will run, into the installation's share folder.
install(CODE "
  foreach(program ${suite_registered_programs})
    set(installed \"\${CMAKE_INSTALL_PREFIX}/${SUITE_INSTALL_PROGRAM_DIR}/\${program}\")
    if(EXISTS \"\$ENV{DESTDIR}\${installed}\")
      message(STATUS \"Registering: \${program}\")
      execute_process(COMMAND \"\$ENV{DESTDIR}\${installed}\" --register-file-type
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share\" \"\${installed}\"
                      RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR \"\${program} could not register its file type\")
      endif()
    endif()
  endforeach()")

# The installation's tests: every program started once from it as an ordinary user, and a new
# user's way (a page saved, a package composed and synchronised with the course server) walked by
# an ordinary user; nothing may be written below the prefix.
if(TARGET CourseStudio AND TARGET SiteComposer AND TARGET MirrorAgent AND TARGET courseserver)
  add_test(NAME suite_InstalledProgramsUiTest
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-display bash ${PROJECT_SOURCE_DIR}/coursestudio/tests/InstalledPrograms.sh
            ${SUITE_PROGRAM_DIR})
  add_test(NAME suite_InstalledFreshInstallUiTest
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-display bash ${PROJECT_SOURCE_DIR}/sync/mirroragent/tests/FreshInstall.sh
            ${SUITE_PROGRAM_DIR} --installed)
  set_tests_properties(suite_InstalledProgramsUiTest suite_InstalledFreshInstallUiTest PROPERTIES
    LABELS "install;ui;courseserver" TIMEOUT 900)
endif()
