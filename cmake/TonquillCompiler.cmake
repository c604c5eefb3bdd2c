# Compiler launcher and sanitizer flags shared by every target, JUCE included.

find_program(TQ_CCACHE ccache)
if(TQ_CCACHE)
  # JUCE expands __DATE__ and __TIME__; without the sloppiness ccache would never hit. The
  # base dir and no-hash-dir let work trees and CI clones share cached objects.
  set(_launcher "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=time_macros;CCACHE_NOHASHDIR=true;CCACHE_BASEDIR=${PROJECT_SOURCE_DIR};${TQ_CCACHE}")
  set(CMAKE_C_COMPILER_LAUNCHER "${_launcher}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${_launcher}")
endif()

if(TQ_SANITIZE)
  string(REPLACE "," ";" _sans "${TQ_SANITIZE}")
  foreach(_s IN LISTS _sans)
    add_compile_options(-fsanitize=${_s})
    add_link_options(-fsanitize=${_s})
  endforeach()
  add_compile_options(-fno-omit-frame-pointer)
  if("undefined" IN_LIST _sans)
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

if(TQ_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TQ_FUZZ needs clang (CXX=clang++)")
  endif()
  # Coverage for everything; the fuzz targets add the fuzzer's main when they link.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Linked programs and plug-ins carry the debug information of everything they hold: compress
# it (the sanitizers and gdb read it as it is), and let static libraries refer to their objects
# rather than copy them, so a sanitizer build takes a few GiB of disk rather than a dozen.
option(TQ_COMPACT_BUILD "Compress linked debug information and use thin static libraries" ON)
if(TQ_COMPACT_BUILD AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_link_options(-Wl,--compress-debug-sections=zlib)
  foreach(_lang C CXX)
    set(CMAKE_${_lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${_lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
  endforeach()
endif()

# lld links a sanitizer build's test programs (up to 1.2 GB) in a tenth of ld.bfd's time. No
# build uses link-time optimisation, so every build may link with it.
option(TQ_USE_LLD "Link with lld when it is installed" ON)
find_program(TQ_LLD NAMES ld.lld)
if(TQ_USE_LLD AND TQ_LLD AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_link_options(-fuse-ld=lld)
endif()

# A sanitizer program is started once a test suite: as a PIE it spends a third of its start-up
# on millions of dynamic relocations. Its objects stay position-independent (shared libraries
# and plug-ins link the same objects); only executables link as fixed-address programs.
if(TQ_SANITIZE OR TQ_FUZZ)
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>")
endif()
