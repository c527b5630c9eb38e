# check_site_links(<site folder>): every local link of every .htm page below the folder checked
# with linkchecker (LINKCHECKER, or found on the path); a broken one stops the script.
function(check_site_links site)
  if(NOT LINKCHECKER)
    find_program(LINKCHECKER linkchecker REQUIRED)
  endif()
  file(GLOB_RECURSE pages ${site}/*.htm)
  set(urls "")
  foreach(page ${pages})
    list(APPEND urls "file://${page}")
  endforeach()
  execute_process(COMMAND ${LINKCHECKER} --no-status --no-warnings --recursion-level=1
                          --ignore-url=^https?: --ignore-url=^javascript: ${urls}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "linkchecker found broken links:\n${out}\n${err}")
  endif()
endfunction()
