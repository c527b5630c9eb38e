# Voduzadoroz's Word export (starting Quillpress and waiting for it), a library of its own so that
# Quillpress's tests drive it too. Included from voduzadoroz/CMakeLists.txt and tools/quillpress.
add_library(voduzadoroz_wordexport STATIC ${PROJECT_SOURCE_DIR}/voduzadoroz/WordExport.cpp)
target_include_directories(voduzadoroz_wordexport PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(voduzadoroz_wordexport PUBLIC coursestore foundation)
