# Composes the sample course into SITE, checks every local link of its pages with linkchecker,
# then opens the site in headless Chromium over HTTP (Index.htm, the tree
# two levels deep through the LoadNode pages, a section page).
execute_process(COMMAND ${CMAKE_COMMAND} -E env SITECOMPOSER_SITE=${SITE} ${COMPOSE} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "composing the sample course failed")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/SiteLinkCheck.cmake)
check_site_links(${SITE})

execute_process(COMMAND python3 ${CHECK} check ${SITE} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the browser check of the composed site failed")
endif()

# The course whose texts hold markup, fifteen levels deep: every text shows as typed, no dialog
# opens, the deep tree stays readable (a screenshot in SHOTS).
if(MARKUP_COMPOSE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SITECOMPOSER_MARKUP_SITE=${MARKUP_SITE} ${MARKUP_COMPOSE}
                          --gtest_filter=MarkupTextTest.EveryCourseTextShowsAsTextAndAddsNoElement
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "composing the markup course failed")
  endif()
  execute_process(COMMAND python3 ${CHECK} check-markup ${MARKUP_SITE} --shots ${SHOTS} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the browser check of the markup course failed")
  endif()
endif()
