# check_site_links(<site folder>): every local link of every .htm page below the folder checked
# with linkchecker (LINKCHECKER, or found on the path); a broken one stops the script.
function(check_site_links site)
  if(NOT LINKCHECKER)
    find_program(LINKCHECKER linkchecker REQUIRED)
  endif()
  # Started by root, linkchecker reads as the user nobody, who cannot enter a private folder such
  # as a clone under /root: it checks a copy of the site in a folder anyone may read.
  execute_process(COMMAND mktemp -d OUTPUT_VARIABLE copy_root OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "no temporary folder for the link check")
  endif()
  file(CHMOD ${copy_root} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                 WORLD_READ WORLD_EXECUTE)
  file(COPY ${site} DESTINATION ${copy_root})
  get_filename_component(name ${site} NAME)
  file(GLOB_RECURSE pages ${copy_root}/${name}/*.htm)
  set(urls "")
  foreach(page ${pages})
    list(APPEND urls "file://${page}")
  endforeach()
  execute_process(COMMAND ${LINKCHECKER} --no-status --no-warnings --recursion-level=1
                          --ignore-url=^https?: --ignore-url=^javascript: ${urls}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(REMOVE_RECURSE ${copy_root})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "linkchecker found broken links (in a copy of ${site} at ${copy_root}/${name}):\n${out}\n${err}")
  endif()
endfunction()
