# Precompiled headers: the framework's module headers (and the test and benchmark libraries'),
# parsed once for each layer and once for the test programs and benchmarks of each layer, instead
# of once for every file. A layer gets only the modules it links; a file that sets the framework's
# macros before including it (or includes a header of ours that does) is compiled without.

option(TQ_PCH "Precompile the framework's headers for the layers, tests and benchmarks" ON)
# Clang's headers name the absolute path of what they were made from: one restored by the
# compiler cache from another checkout fails every file that reads it. The clang builds (the
# fuzz targets) go without.
if(TQ_PCH AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(TQ_PCH OFF)
endif()

# The framework's modules that most files of a layer include, by the framework layer it links.
set(TQ_PCH_tq_juce_core <juce_core/juce_core.h>)
set(TQ_PCH_tq_juce_audio <juce_core/juce_core.h>)
set(TQ_PCH_tq_juce_gui
  <juce_gui_basics/juce_gui_basics.h> <juce_audio_basics/juce_audio_basics.h>
  <juce_audio_formats/juce_audio_formats.h> <juce_audio_devices/juce_audio_devices.h>
  <juce_audio_processors/juce_audio_processors.h> <juce_dsp/juce_dsp.h>)
set(TQ_PCH_std <algorithm> <atomic> <functional> <map> <memory> <mutex> <string> <vector>)

if(TQ_PCH AND TQ_CCACHE)
  # The compiler cache hashes a precompiled header by its contents; the header it is made from is
  # named on the command line (-include), and is new in every build folder.
  foreach(_lang C CXX)
    string(REPLACE "CCACHE_SLOPPINESS=time_macros" "CCACHE_SLOPPINESS=time_macros,pch_defines,include_file_mtime,include_file_ctime"
           CMAKE_${_lang}_COMPILER_LAUNCHER "${CMAKE_${_lang}_COMPILER_LAUNCHER}")
  endforeach()
endif()

# Our headers that set the framework's macros before including it (found once, at configure time).
function(_tq_pch_macro_headers out)
  get_property(found GLOBAL PROPERTY TQ_PCH_MACRO_HEADERS SET)
  if(NOT found)
    file(GLOB_RECURSE headers "${PROJECT_SOURCE_DIR}/src/*.h" "${PROJECT_SOURCE_DIR}/tests/*.h")
    set(names)
    foreach(h IN LISTS headers)
      file(STRINGS "${h}" defines REGEX "^[ \t]*#[ \t]*define[ \t]+(JUCE_|JucePlugin_)")
      if(defines)
        get_filename_component(n "${h}" NAME)
        list(APPEND names "${n}")
      endif()
    endforeach()
    set_property(GLOBAL PROPERTY TQ_PCH_MACRO_HEADERS "${names}")
  endif()
  get_property(names GLOBAL PROPERTY TQ_PCH_MACRO_HEADERS)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# Leaves out of the target's precompiled header the files that set the framework's macros.
function(_tq_pch_skip_macro_files target)
  _tq_pch_macro_headers(headers)
  set(pattern "^[ \t]*#[ \t]*define[ \t]+(JUCE_|JucePlugin_)")
  foreach(h IN LISTS headers)
    string(REPLACE "." "\\." h "${h}")
    string(APPEND pattern "|^[ \t]*#[ \t]*include[ \t]*\"([^\"]*/)?${h}\"")
  endforeach()
  get_target_property(srcs ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(s IN LISTS srcs)
    if(s MATCHES "\\.cpp$")
      get_filename_component(path "${s}" ABSOLUTE BASE_DIR "${dir}")
      file(STRINGS "${path}" hits REGEX "${pattern}")
      if(hits)
        set_source_files_properties("${path}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endif()
  endforeach()
endfunction()

# The headers for a target that links LAYER (one of ours).
function(_tq_pch_headers layer out)
  set(juce tq_juce_core)
  if(layer STREQUAL "tonquill_core")
    set(juce tq_juce_audio)
  elseif(layer STREQUAL "tonquill")
    set(juce tq_juce_gui)
  endif()
  set(${out} ${TQ_PCH_std} ${TQ_PCH_${juce}} PARENT_SCOPE)
endfunction()

function(_tq_pch_set target)
  set(list)
  foreach(h IN LISTS ARGN)
    list(APPEND list "$<$<COMPILE_LANGUAGE:CXX>:${h}>")
  endforeach()
  target_precompile_headers(${target} PRIVATE ${list})
  _tq_pch_clang(${target})
endfunction()

# With clang, a header made again must not differ only by its time stamp, or the compiler cache
# would miss every file that uses it.
function(_tq_pch_clang target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

# A layer's own files: the framework's modules it links.
function(tq_pch_layer target)
  get_target_property(type ${target} TYPE)
  if(NOT TQ_PCH OR type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  _tq_pch_headers(${target} headers)
  _tq_pch_set(${target} ${headers})
  _tq_pch_skip_macro_files(${target})
endfunction()

# A target made of few files that is compiled like many others: it reuses the header of a small
# target of its own kind (KIND: tests or bench), made with the same links, compile options and
# definitions, so every test program (benchmark) of a layer shares one.
function(tq_pch_shared target kind layer)
  if(NOT TQ_PCH)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(kind STREQUAL "bench" AND NOT type STREQUAL "EXECUTABLE")
    # Compiled exactly as the layer's own files: its header serves (benchmark.h is small).
    target_precompile_headers(${target} REUSE_FROM ${layer})
    _tq_pch_clang(${target})
    _tq_pch_skip_macro_files(${target})
    return()
  endif()
  set(donor tq_pch_${kind}_${layer})
  if(type STREQUAL "EXECUTABLE")
    set(donor ${donor}_exe)
  endif()
  if(NOT TARGET ${donor})
    set(src "${PROJECT_BINARY_DIR}/pch/${donor}.cpp")
    file(CONFIGURE OUTPUT "${src}" CONTENT "// The precompiled header's own unit.\n")
    add_library(${donor} OBJECT "${src}")
    _tq_pch_headers(${layer} headers)
    if(kind STREQUAL "tests")
      target_link_libraries(${donor} PRIVATE ${layer} tq_test_support GTest::gmock GTest::gtest_main)
      list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
    else()
      target_link_libraries(${donor} PRIVATE ${layer} benchmark::benchmark_main)
      list(APPEND headers <benchmark/benchmark.h>)
    endif()
    target_compile_options(${donor} PRIVATE ${TQ_WARNINGS})
    if(type STREQUAL "EXECUTABLE")
      # Compiled as its programs' files are (position-independent for an executable, or not).
      set_target_properties(${donor} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
      target_compile_options(${donor} PRIVATE
        $<$<BOOL:$<TARGET_PROPERTY:${target},POSITION_INDEPENDENT_CODE>>:${CMAKE_CXX_COMPILE_OPTIONS_PIE}>)
    endif()
    _tq_pch_set(${donor} ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${donor})
  _tq_pch_clang(${target})
  _tq_pch_skip_macro_files(${target})
endfunction()
