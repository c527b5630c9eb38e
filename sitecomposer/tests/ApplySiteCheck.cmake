# Composes the application website with its course site under Course/ into SITE, then checks every
# local link of every page with linkchecker, as the HTML site's check does.
execute_process(COMMAND ${CMAKE_COMMAND} -E env SITECOMPOSER_APPLY_SITE=${SITE} ${COMPOSE}
                        --gtest_filter=ApplySiteTest.WholeSiteWithTheCourseSiteUnderCourse
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "composing the application website failed")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/SiteLinkCheck.cmake)
check_site_links(${SITE})
