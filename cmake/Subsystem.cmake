# One static library per engine subsystem, with its dependencies declared.
#
#   orvantesk_subsystem(<name> FOLDER <src folder> [DEPENDS <subsystems>...]
#                       [LIBS <third-party targets>...] [SOURCES <extra sources>...])
#
# A subsystem sees the headers of its own folder and of the subsystems it
# depends on (directly or through them), nothing else: each gets an include
# root of its own in the build tree, holding links to its folder's headers only
# (a nested subsystem such as graphics/opengl keeps its own root). Including a
# header of a subsystem above, or a third-party header outside the subsystem
# that wraps it, is a compile error. Third-party libraries are private to the
# subsystem that wraps them.
function(orvantesk_subsystem name)
  cmake_parse_arguments(ARG "" "FOLDER" "DEPENDS;LIBS;SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${ARG_FOLDER}/*.cpp)
  add_library(orvantesk_${name} STATIC ${sources} ${ARG_SOURCES})
  orvantesk_include_root(orvantesk_${name} ${name} ${ARG_FOLDER})
  foreach(dependency ${ARG_DEPENDS})
    target_link_libraries(orvantesk_${name} PUBLIC orvantesk_${dependency})
  endforeach()
  target_link_libraries(orvantesk_${name} PRIVATE ${ARG_LIBS})
endfunction()

# Gives target (and whatever links it) the headers of one source folder, as
# "<folder>/<header>", through an include root of links in the build tree.
function(orvantesk_include_root target name folder)
  file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(header ${headers})
    get_filename_component(file ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${folder}/${file} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
