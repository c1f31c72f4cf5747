# Included right after project() by the presets (CMAKE_PROJECT_INCLUDE): ccache as the
# compiler launcher and, on Linux, a faster linker, each only when it is installed.
# Neither changes what is built. The build presets set CCACHE_BASEDIR to the source
# folder, so separate checkouts share cached objects.
find_program(VARNOX_CCACHE ccache)
if(VARNOX_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER ${VARNOX_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VARNOX_CCACHE})
endif()

if(NOT WIN32)
  find_program(VARNOX_MOLD mold)
  find_program(VARNOX_GOLD ld.gold)
  if(VARNOX_MOLD)
    add_link_options(-fuse-ld=mold)
  elseif(VARNOX_GOLD)
    add_link_options(-fuse-ld=gold)
  endif()
endif()
