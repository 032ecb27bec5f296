# Every library the engine links, found the way that works on Debian 12.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
find_package(GLEW REQUIRED)
find_package(Freetype REQUIRED)
find_package(OpenAL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Bullet REQUIRED)          # CMake's own FindBullet: Debian's CONFIG file is broken
# Bullet's convex decomposition (libbullet-extras-dev): headers under ${BULLET_INCLUDE_DIRS}/HACD.
find_library(HACD_LIBRARY NAMES HACD REQUIRED)
pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)

find_program(TOLUAPP_EXECUTABLE NAMES tolua++5.1 tolua++ REQUIRED)
find_library(TOLUAPP_LIBRARY NAMES tolua++5.1 tolua++ REQUIRED)
find_path(TOLUAPP_INCLUDE_DIR tolua++.h REQUIRED)
add_library(tolua::tolua STATIC IMPORTED)
set_target_properties(tolua::tolua PROPERTIES
  IMPORTED_LOCATION "${TOLUAPP_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${TOLUAPP_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES PkgConfig::LUA51)

find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(_rc Recast Detour DetourCrowd DetourTileCache DebugUtils)
  find_library(${_rc}_LIBRARY NAMES ${_rc} REQUIRED)
  add_library(Recast::${_rc} SHARED IMPORTED)
  set_target_properties(Recast::${_rc} PROPERTIES
    IMPORTED_LOCATION "${${_rc}_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${RECAST_INCLUDE_DIR}")
endforeach()

if(ORVANTESK_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ORVANTESK_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
