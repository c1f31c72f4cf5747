# The include wall between the layers (docs/ARCHITECTURE.md draws the graph).
#
# A library's headers are reachable only through the library, and only those it names as
# public: a target sees the public headers of the libraries it links and no others, so an
# include that points up the layers, or into another library's inner workings, fails to
# compile. Each library gets two include trees of symbolic links in the build folder:
#
#   layers/<target>/public   the headers named PUBLIC: for the library and whoever links it
#   layers/<target>/private  the rest of its folders' headers: for its own sources only
#
# <target>_internals gives a library's white-box tests and fuzz harnesses the include
# path the library's own sources get; nothing in src/ links it.
#
# The public headers form a header set, so CMAKE_VERIFY_INTERFACE_HEADER_SETS (the sanitizer
# build) compiles each one on its own with only what its library passes on; the private
# headers are checked the same way through <target>_internals. A header that does not
# include what it uses fails there.

# varnox_expose_headers(<target> [ROOT <folder>] DIRS <folder>... [PUBLIC <header>...])
#   ROOT    where include names start (default: src/)
#   DIRS    the library's header folders, relative to ROOT (only *.h directly inside)
#   PUBLIC  the headers other targets may include, as they are included ("link/Binding.h")
function(varnox_expose_headers target)
  cmake_parse_arguments(ARG "" "ROOT" "DIRS;PUBLIC" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS OR NOT ARG_DIRS)
    message(FATAL_ERROR "varnox_expose_headers(${target}): DIRS folders... [PUBLIC headers...]")
  endif()
  if(NOT ARG_ROOT)
    set(ARG_ROOT ${CMAKE_SOURCE_DIR}/src)
  endif()

  set(headers)
  foreach(dir ${ARG_DIRS})
    file(GLOB found CONFIGURE_DEPENDS RELATIVE ${ARG_ROOT} ${ARG_ROOT}/${dir}/*.h)
    list(APPEND headers ${found})
  endforeach()
  foreach(header ${ARG_PUBLIC})
    if(NOT header IN_LIST headers)
      message(FATAL_ERROR "${target}: public header ${header} is not in ${ARG_DIRS} under ${ARG_ROOT}")
    endif()
  endforeach()

  # Made afresh: a header that became private (or was removed) must not linger in a tree.
  set(tree ${CMAKE_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree}/public ${tree}/private)
  set(public_links)
  set(private_links)
  foreach(header ${headers})
    if(header IN_LIST ARG_PUBLIC)
      set(side public)
    else()
      set(side private)
    endif()
    get_filename_component(dir ${header} DIRECTORY)
    file(MAKE_DIRECTORY ${tree}/${side}/${dir})
    file(CREATE_LINK ${ARG_ROOT}/${header} ${tree}/${side}/${header} SYMBOLIC)
    list(APPEND ${side}_links ${tree}/${side}/${header})
  endforeach()

  # The header set puts the public tree on the include path of the library and its users.
  if(public_links)
    target_sources(${target} PUBLIC FILE_SET HEADERS BASE_DIRS ${tree}/public FILES ${public_links})
  else()
    target_include_directories(${target} PUBLIC ${tree}/public)
  endif()
  target_include_directories(${target} PRIVATE ${tree}/private)

  add_library(${target}_internals INTERFACE)
  target_link_libraries(${target}_internals INTERFACE ${target})
  # Everything the library's own sources see: its private tree, and the include folders
  # and definitions of what it links privately (a toolkit, the system's libraries).
  target_include_directories(${target}_internals INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target}_internals INTERFACE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  if(private_links)
    target_sources(${target}_internals INTERFACE FILE_SET HEADERS BASE_DIRS ${tree}/private FILES ${private_links})
  endif()
endfunction()

# varnox_folder_headers(<target> [DIR <folder>])
#   The headers of a folder whose files include one another by bare name ("TelnetCodec.h"):
#   the device libraries, the installers' tool and the simulator. Every *.h directly in
#   DIR (default: the calling folder) joins a header set, so the sanitizer build compiles
#   each one on its own as it does the layers' headers. A library's set is PUBLIC and puts
#   DIR on its users' include path; an executable's set cannot be verified, so its headers
#   go to <target>_headers, an INTERFACE library the executable links.
function(varnox_folder_headers target)
  cmake_parse_arguments(ARG "" "DIR" "" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "varnox_folder_headers(${target}): [DIR folder]")
  endif()
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB headers CONFIGURE_DEPENDS ${ARG_DIR}/*.h)
  if(NOT headers)
    message(FATAL_ERROR "varnox_folder_headers(${target}): no headers in ${ARG_DIR}")
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    add_library(${target}_headers INTERFACE)
    target_sources(${target}_headers INTERFACE FILE_SET HEADERS BASE_DIRS ${ARG_DIR} FILES ${headers})
    target_link_libraries(${target} PRIVATE ${target}_headers)
  else()
    target_sources(${target} PUBLIC FILE_SET HEADERS BASE_DIRS ${ARG_DIR} FILES ${headers})
  endif()
endfunction()
