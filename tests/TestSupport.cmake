# The shared test-support library: the helpers in support/ and the file-format
# writers in fixtures/. The tests and the benchmarks both link it, so whichever
# of the two is built first defines it.
include_guard(GLOBAL)

if(NOT TARGET GTest::gtest)
  find_package(GTest REQUIRED)
endif()

file(GLOB SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/support/*.cpp
                                            ${CMAKE_CURRENT_LIST_DIR}/fixtures/*.cpp)
list(REMOVE_ITEM SUPPORT_SOURCES ${CMAKE_CURRENT_LIST_DIR}/support/TestMain.cpp)
add_library(orvantesk_testsupport STATIC ${SUPPORT_SOURCES})
target_include_directories(orvantesk_testsupport PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# Tests reach into every layer, Lua included.
target_link_libraries(orvantesk_testsupport PUBLIC orvantesk_engine GTest::gtest tolua::tolua PkgConfig::LUA51
                      PRIVATE PkgConfig::MINIZIP ZLIB::ZLIB)
# The test debugger is a raw ENet server, and free ports are found through ENet's sockets.
target_link_libraries(orvantesk_testsupport PRIVATE PkgConfig::ENET)
# What a window shows is read from the X server.
find_package(X11 REQUIRED)
target_link_libraries(orvantesk_testsupport PRIVATE SDL2::SDL2 X11::X11)
target_compile_definitions(orvantesk_testsupport PUBLIC
  ORVANTESK_PROGRAM="$<TARGET_FILE:orvantesk>"
  ORVANTESK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  $<$<BOOL:${ORVANTESK_SANITIZE}>:ORVANTESK_SANITIZE>)

# The main of every test program: it registers the game program's drivers first.
add_library(orvantesk_testmain STATIC ${CMAKE_CURRENT_LIST_DIR}/support/TestMain.cpp)
target_link_libraries(orvantesk_testmain PUBLIC orvantesk_testsupport PRIVATE orvantesk_defaults)
