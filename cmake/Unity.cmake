# Unity builds whose gathering files can be cached across checkouts.
#
# CMake's own unity files include each source by its absolute path, so a clone in another
# folder has other gathering files, and ccache (which hashes a file's text) compiles every
# one of them again although nothing changed: some 100 s per preset in a fresh clone. Here
# the gathering files name the sources relative to themselves, as the build folders live
# inside the source tree; what lies outside it (GoogleTest's sources) keeps its absolute
# path, which is the same in every clone. The grouping is CMake's: the sources in their
# order, UNITY_BUILD_BATCH_SIZE to a file (8 unless set; 0 is all in one), and a source
# with SKIP_UNITY_BUILD_INCLUSION or flags of its own compiled alone.
#
# varnox_relocatable_unity() is called once, after every target is defined: it takes over
# every target that has UNITY_BUILD on and turns CMake's own unity build off for it.

function(varnox_unity_gather target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
    return()
  endif()
  get_target_property(unity ${target} UNITY_BUILD)
  if(NOT unity)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  get_target_property(batch ${target} UNITY_BUILD_BATCH_SIZE)
  if(NOT batch AND NOT batch STREQUAL "0")
    set(batch 8)
  endif()
  set(unity_dir ${binary_dir}/unity/${target})

  set(kept "")      # compiled as they are
  set(gathered "")  # included by a gathering file
  foreach(source IN LISTS sources)
    if(source MATCHES "\\$<")
      list(APPEND kept "${source}")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
    set(alone OFF)
    if(NOT path MATCHES "\\.(cpp|cc|cxx)$")
      set(alone ON)
    else()
      foreach(property SKIP_UNITY_BUILD_INCLUSION GENERATED COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS
                       INCLUDE_DIRECTORIES)
        get_source_file_property(value ${path} DIRECTORY ${source_dir} ${property})
        if(value AND NOT value STREQUAL "NOTFOUND")
          set(alone ON)
        endif()
      endforeach()
    endif()
    if(alone)
      list(APPEND kept "${path}")
    else()
      list(APPEND gathered "${path}")
    endif()
  endforeach()
  if(NOT gathered)
    return()
  endif()

  cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${unity_dir} NORMALIZE unity_in_tree)
  set(index 0)
  set(count 0)
  set(text "")
  set(files "")
  list(LENGTH gathered total)
  set(done 0)
  foreach(path IN LISTS gathered)
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${path} NORMALIZE source_in_tree)
    if(unity_in_tree AND source_in_tree)
      file(RELATIVE_PATH include ${unity_dir} ${path})
    else()
      set(include ${path})
    endif()
    string(APPEND text "#include \"${include}\"\n\n")
    math(EXPR count "${count} + 1")
    math(EXPR done "${done} + 1")
    if((NOT batch EQUAL 0 AND count EQUAL batch) OR done EQUAL total)
      set(file ${unity_dir}/unity_${index}.cxx)
      # Written only when its text changes, so a new configure rebuilds nothing.
      file(CONFIGURE OUTPUT ${file} CONTENT "/* generated: gathers sources for one compile */\n\n${text}" @ONLY)
      list(APPEND files ${file})
      math(EXPR index "${index} + 1")
      set(count 0)
      set(text "")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${files})
  set_property(TARGET ${target} PROPERTY UNITY_BUILD OFF)
endfunction()

function(varnox_unity_directory dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    varnox_unity_gather(${target})
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    varnox_unity_directory(${subdir})
  endforeach()
endfunction()

function(varnox_relocatable_unity)
  varnox_unity_directory(${CMAKE_SOURCE_DIR})
endfunction()
