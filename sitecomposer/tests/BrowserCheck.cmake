# Composes the sample course into SITE, checks every local link of its pages with linkchecker,
# then opens the site in headless Chromium over HTTP (Index.htm, the tree
# two levels deep through the LoadNode pages, a section page). Then the courses of the other
# checks below, each composed by its test and read in the browser.

# Runs the command; a failure ends the check with what failed.
function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed")
  endif()
endfunction()

run_step("composing the sample course" ${CMAKE_COMMAND} -E env SITECOMPOSER_SITE=${SITE} ${COMPOSE})

include(${CMAKE_CURRENT_LIST_DIR}/SiteLinkCheck.cmake)
check_site_links(${SITE})

run_step("the browser check of the composed site" python3 ${CHECK} check ${SITE})

# The course whose texts hold markup, fifteen levels deep: every text shows as typed, no dialog
# opens, the deep tree stays readable (a screenshot in SHOTS).
if(MARKUP_COMPOSE)
  run_step("composing the markup course"
           ${CMAKE_COMMAND} -E env SITECOMPOSER_MARKUP_SITE=${MARKUP_SITE} ${MARKUP_COMPOSE}
           --gtest_filter=MarkupTextTest.EveryCourseTextShowsAsTextAndAddsNoElement)
  run_step("the browser check of the markup course" python3 ${CHECK} check-markup ${MARKUP_SITE} --shots ${SHOTS})
endif()

# Teachers' pages and text files of every character set, composed into the site and the package:
# each shows its text, over HTTP and from disk (a screenshot in SHOTS).
if(CHARSET_COMPOSE)
  run_step("composing the course of every character set"
           ${CMAKE_COMMAND} -E env SITECOMPOSER_CHARSET_SITE=${CHARSET_OUT} ${CHARSET_COMPOSE})
  run_step("the browser check of the pages' character sets" python3 ${CHECK} check-text ${CHARSET_OUT} --shots ${SHOTS})
endif()

# Titles and pages of Chinese punctuation and symbols: each title reads character for character in
# the tree and the list of children, each page shows its text (a screenshot in SHOTS).
if(CHARS_COMPOSE)
  run_step("composing the course of Chinese punctuation"
           ${CMAKE_COMMAND} -E env SITECOMPOSER_CHARS_SITE=${CHARS_SITE} ${CHARS_COMPOSE})
  run_step("the browser check of the titles' characters"
           python3 ${CHECK} check-titles ${CHARS_SITE} ${CHARS_SITE}-titles.txt --shots ${SHOTS})
endif()

# A course PackLoader filled from a WebCT export: each imported section shows its page in the
# site's main frame (a screenshot in SHOTS).
if(WEBCT_COMPOSE)
  run_step("composing the WebCT course"
           ${CMAKE_COMMAND} -E env SITECOMPOSER_WEBCT_SITE=${WEBCT_SITE} ${WEBCT_COMPOSE}
           --gtest_filter=ImportedCourseTest.AWebCtCourseComposesWholeIntoThePackageAndTheSite)
  run_step("the browser check of the WebCT course's pages"
           python3 ${CHECK} check-pages ${WEBCT_SITE} ${WEBCT_SITE}-pages.txt --shots ${SHOTS})
endif()
