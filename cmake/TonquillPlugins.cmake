# Plug-in bundles built from our layers and the once-compiled JUCE layers.
#
# JUCE's own juce_add_plugin compiles every module again for each plug-in target. Here a
# plug-in is a MODULE library that compiles only JUCE's format wrapper sources, with the
# JucePlugin_* settings the wrapper reads, and links our static layers. Only the format's
# entry points are exported; everything else (our code and JUCE) stays inside the module,
# so a host that carries its own JUCE never sees a clash.
#
#   tq_add_vst3_plugin(<target>
#     NAME "Tonquill Audio Send"          # product name, bundle and library file name
#     SOURCES ...                          # at least the file defining createPluginFilter()
#     LINKS tonquill                       # our layer(s); tq_juce_gui is always linked
#     [VERSION 0.1.0]
#     [DEFINITIONS JucePlugin_PluginCode=0x... ...]   # override the defaults below
#     [TESTED_BY <tests folder> ...])      # tq_tests_<folder> gets the bundle path as
#                                          # TQ_VST3_<TARGET>_BUNDLE and builds after it
#
# The bundle is laid out as Linux VST3 hosts expect:
#   <build>/VST3/<Name>.vst3/Contents/<arch>-linux/<Name>.so
# The VST3 SDK headers are used in place from JUCE's module folder.
#
#   tq_add_clap_plugin(<target>
#     NAME "Tonquill"                      # product name and file name
#     ID com.tonquill.instrument           # the CLAP plug-in id
#     SOURCES ...                          # at least the file defining createPluginFilter()
#     LINKS tonquill                       # our layer(s); tonquill and tq_juce_gui are always linked
#     [VERSION 0.1.0] [DESCRIPTION "..."]
#     [FEATURES instrument synthesizer stereo]
#     [TESTED_BY <tests folder> ...])      # tq_tests_<folder> gets the file's path as
#                                          # TQ_CLAP_<TARGET>_BUNDLE and builds after it
#
# Our own wrapper (src/builds/clap/) runs the processor; the module is <build>/CLAP/<Name>.clap
# and exports only clap_entry. The CLAP headers are used in place from Debian's dpf-source.

set(TQ_JUCE_PLUGIN_CLIENT_DIR "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
set(TQ_VST3_SDK_DIR "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")

foreach(_f "${TQ_JUCE_PLUGIN_CLIENT_DIR}/juce_audio_plugin_client_VST3.cpp"
           "${TQ_JUCE_PLUGIN_CLIENT_DIR}/juce_audio_plugin_client_utils.cpp"
           "${TQ_VST3_SDK_DIR}/pluginterfaces/vst/ivstcomponent.h"
           "${TQ_VST3_SDK_DIR}/public.sdk/source/vst/vstpresetfile.h")
  if(NOT EXISTS "${_f}")
    message(FATAL_ERROR "JUCE's VST3 wrapper or SDK header ${_f} is missing: run scripts/setup.sh")
  endif()
endforeach()

set(TQ_VST3_EXPORTS_FILE "${CMAKE_BINARY_DIR}/tq_vst3_exports.map")
file(WRITE "${TQ_VST3_EXPORTS_FILE}"
  "{\n  global: GetPluginFactory; ModuleEntry; ModuleExit;\n  local: *;\n};\n")

set(TQ_CLAP_INCLUDE_DIR "/usr/share/dpf/distrho/src" CACHE PATH "Folder holding the CLAP headers (clap/)")
if(NOT EXISTS "${TQ_CLAP_INCLUDE_DIR}/clap/entry.h" OR NOT EXISTS "${TQ_CLAP_INCLUDE_DIR}/clap/ext/note-ports.h")
  message(FATAL_ERROR "The CLAP headers (${TQ_CLAP_INCLUDE_DIR}/clap) are missing: run scripts/setup.sh")
endif()

set(TQ_CLAP_EXPORTS_FILE "${CMAKE_BINARY_DIR}/tq_clap_exports.map")
file(WRITE "${TQ_CLAP_EXPORTS_FILE}" "{\n  global: clap_entry;\n  local: *;\n};\n")

define_property(GLOBAL PROPERTY TQ_PLUGIN_TARGETS
  BRIEF_DOCS "plug-in targets" FULL_DOCS "plug-in targets made by tq_add_vst3_plugin")

# The given definitions plus every default whose name is not given.
function(_tq_merge_definitions out defaults given)
  set(_definitions ${given})
  foreach(d IN LISTS defaults)
    string(REGEX REPLACE "=.*" "" _key "${d}")
    set(_given FALSE)
    foreach(g IN LISTS given)
      if(g MATCHES "^${_key}(=|$)")
        set(_given TRUE)
      endif()
    endforeach()
    if(NOT _given)
      list(APPEND _definitions "${d}")
    endif()
  endforeach()
  set(${out} "${_definitions}" PARENT_SCOPE)
endfunction()

# "1.2.3" -> 0x10203
function(_tq_version_code out version)
  string(REPLACE "." ";" _parts "${version}")
  list(APPEND _parts 0 0 0)
  list(GET _parts 0 _major)
  list(GET _parts 1 _minor)
  list(GET _parts 2 _patch)
  math(EXPR _code "(${_major} << 16) | (${_minor} << 8) | ${_patch}" OUTPUT_FORMAT HEXADECIMAL)
  set(${out} "${_code}" PARENT_SCOPE)
endfunction()

function(tq_add_vst3_plugin target)
  cmake_parse_arguments(A "" "NAME;VERSION" "SOURCES;LINKS;DEFINITIONS;TESTED_BY" ${ARGN})
  if(NOT A_NAME)
    message(FATAL_ERROR "tq_add_vst3_plugin(${target}): NAME is required")
  endif()
  if(NOT A_VERSION)
    set(A_VERSION "${PROJECT_VERSION}")
  endif()

  _tq_version_code(_version_code "${A_VERSION}")

  set(_wrappers
    "${TQ_JUCE_PLUGIN_CLIENT_DIR}/juce_audio_plugin_client_VST3.cpp"
    "${TQ_JUCE_PLUGIN_CLIENT_DIR}/juce_audio_plugin_client_utils.cpp")

  # Our entry point stands in front of the framework's (renamed in its source) and hands each
  # component out behind the one in src/builds/vst3/, which keeps blocks within the size the
  # host announced.
  file(GLOB _front CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/builds/vst3/*.cpp")
  add_library(${target} MODULE ${A_SOURCES} ${_wrappers} ${_front})
  target_compile_options(${target} PRIVATE ${TQ_WARNINGS})
  # JUCE's sources are not ours to warn about (source options come after the target's).
  set_source_files_properties(${_wrappers} PROPERTIES COMPILE_OPTIONS "-w;-DGetPluginFactory=tqFrameworkPluginFactory")
  target_include_directories(${target} SYSTEM PRIVATE "${TQ_VST3_SDK_DIR}")
  target_link_libraries(${target} PRIVATE ${A_LINKS} tq_juce_gui)

  set(_defaults
    JucePlugin_Build_VST3=1
    JucePlugin_Build_VST=0
    JucePlugin_Build_AU=0
    JucePlugin_Build_AUv3=0
    JucePlugin_Build_AAX=0
    JucePlugin_Build_RTAS=0
    JucePlugin_Build_Standalone=0
    JucePlugin_Build_Unity=0
    JucePlugin_Build_LV2=0
    JUCE_STANDALONE_APPLICATION=0
    "JucePlugin_Name=\"${A_NAME}\""
    "JucePlugin_Desc=\"${A_NAME}\""
    "JucePlugin_Manufacturer=\"Tonquill\""
    "JucePlugin_ManufacturerWebsite=\"\""
    "JucePlugin_ManufacturerEmail=\"\""
    JucePlugin_ManufacturerCode=0x546e716c
    JucePlugin_PluginCode=0x54717031
    JucePlugin_IsSynth=0
    JucePlugin_WantsMidiInput=0
    JucePlugin_ProducesMidiOutput=0
    JucePlugin_IsMidiEffect=0
    JucePlugin_EditorRequiresKeyboardFocus=0
    JucePlugin_Enable_ARA=0
    JucePlugin_Version=${A_VERSION}
    "JucePlugin_VersionString=\"${A_VERSION}\""
    JucePlugin_VersionCode=${_version_code}
    JucePlugin_VSTUniqueID=JucePlugin_PluginCode
    "JucePlugin_Vst3Category=\"Fx\""
    JucePlugin_VSTNumMidiInputs=16
    JucePlugin_VSTNumMidiOutputs=16)

  _tq_merge_definitions(_definitions "${_defaults}" "${A_DEFINITIONS}")
  target_compile_definitions(${target} PRIVATE ${_definitions})

  set(_bundle "${CMAKE_BINARY_DIR}/VST3/${A_NAME}.vst3")
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    OUTPUT_NAME "${A_NAME}"
    LIBRARY_OUTPUT_DIRECTORY "${_bundle}/Contents/${CMAKE_SYSTEM_PROCESSOR}-linux"
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS "${TQ_VST3_EXPORTS_FILE}"
    TQ_BUNDLE "${_bundle}"
    TQ_FORMAT VST3
    TQ_TESTED_BY "${A_TESTED_BY}")
  target_link_options(${target} PRIVATE
    "-Wl,--version-script=${TQ_VST3_EXPORTS_FILE}" "-Wl,-z,defs")

  set_property(GLOBAL APPEND PROPERTY TQ_PLUGIN_TARGETS ${target})
endfunction()

# Standalone programs: the framework's standalone holder and window run a processor on the
# audio and MIDI devices. Our application class (app/TonquillStandaloneApp.cpp, in the
# tonquill layer) replaces the framework's own; the program compiles only the wrapper source
# that provides main(), plus its SOURCES, and links our layers.
#
#   tq_add_standalone(<target>                # also the program's file name
#     NAME "Tonquill"                         # product name seen by the wrapper
#     SOURCES ...                             # at least the file defining createPluginFilter()
#     LINKS tonquill                          # tq_juce_gui is always linked
#     [VERSION 0.9.100]
#     [DEFINITIONS JucePlugin_IsSynth=1 ...]
#     [TESTED_BY <tests folder> ...])         # tq_tests_<folder> gets the program's path as
#                                             # TQ_STANDALONE_<TARGET>_PROGRAM, built first
#
# The program is written to <build>/Standalone/<target>.

define_property(GLOBAL PROPERTY TQ_STANDALONE_TARGETS
  BRIEF_DOCS "standalone programs" FULL_DOCS "program targets made by tq_add_standalone")

function(tq_add_standalone target)
  cmake_parse_arguments(A "" "NAME;VERSION" "SOURCES;LINKS;DEFINITIONS;TESTED_BY" ${ARGN})
  if(NOT A_NAME)
    message(FATAL_ERROR "tq_add_standalone(${target}): NAME is required")
  endif()
  if(NOT A_VERSION)
    set(A_VERSION "${PROJECT_VERSION}")
  endif()
  _tq_version_code(_version_code "${A_VERSION}")

  set(_wrapper "${TQ_JUCE_PLUGIN_CLIENT_DIR}/juce_audio_plugin_client_Standalone.cpp")
  add_executable(${target} ${A_SOURCES} ${_wrapper})
  target_compile_options(${target} PRIVATE ${TQ_WARNINGS})
  set_source_files_properties(${_wrapper} PROPERTIES COMPILE_OPTIONS "-w")
  target_link_libraries(${target} PRIVATE ${A_LINKS} tq_juce_gui)

  set(_defaults
    JucePlugin_Build_Standalone=1
    JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1
    JUCE_STANDALONE_APPLICATION=1
    JucePlugin_Build_VST3=0
    JucePlugin_Build_VST=0
    JucePlugin_Build_AU=0
    JucePlugin_Build_AUv3=0
    JucePlugin_Build_AAX=0
    JucePlugin_Build_RTAS=0
    JucePlugin_Build_Unity=0
    JucePlugin_Build_LV2=0
    JucePlugin_Enable_IAA=0
    JucePlugin_Enable_ARA=0
    "JucePlugin_Name=\"${A_NAME}\""
    "JucePlugin_Desc=\"${A_NAME}\""
    "JucePlugin_Manufacturer=\"Tonquill\""
    "JucePlugin_ManufacturerWebsite=\"\""
    "JucePlugin_ManufacturerEmail=\"\""
    JucePlugin_ManufacturerCode=0x546e716c
    JucePlugin_PluginCode=0x54717031
    JucePlugin_IsSynth=1
    JucePlugin_WantsMidiInput=1
    JucePlugin_ProducesMidiOutput=1
    JucePlugin_IsMidiEffect=0
    JucePlugin_EditorRequiresKeyboardFocus=1
    JucePlugin_Version=${A_VERSION}
    "JucePlugin_VersionString=\"${A_VERSION}\""
    JucePlugin_VersionCode=${_version_code})
  _tq_merge_definitions(_definitions "${_defaults}" "${A_DEFINITIONS}")
  target_compile_definitions(${target} PRIVATE ${_definitions})

  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/Standalone"
    TQ_TESTED_BY "${A_TESTED_BY}")
  set_property(GLOBAL APPEND PROPERTY TQ_STANDALONE_TARGETS ${target})
endfunction()

function(tq_add_clap_plugin target)
  cmake_parse_arguments(A "" "NAME;ID;VERSION;DESCRIPTION" "SOURCES;LINKS;FEATURES;TESTED_BY" ${ARGN})
  if(NOT A_NAME OR NOT A_ID)
    message(FATAL_ERROR "tq_add_clap_plugin(${target}): NAME and ID are required")
  endif()
  if(NOT A_VERSION)
    set(A_VERSION "${PROJECT_VERSION}")
  endif()
  if(NOT A_DESCRIPTION)
    set(A_DESCRIPTION "${A_NAME}")
  endif()
  if(NOT A_FEATURES)
    set(A_FEATURES instrument synthesizer stereo)
  endif()

  set(_features "")
  foreach(f IN LISTS A_FEATURES)
    string(APPEND _features "\"${f}\", ")
  endforeach()
  set(_info_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_info")
  file(CONFIGURE OUTPUT "${_info_dir}/ClapPluginInfo.h" CONTENT "#pragma once
#define TQ_CLAP_ID \"@A_ID@\"
#define TQ_CLAP_NAME \"@A_NAME@\"
#define TQ_CLAP_VENDOR \"Tonquill\"
#define TQ_CLAP_VERSION \"@A_VERSION@\"
#define TQ_CLAP_DESCRIPTION \"@A_DESCRIPTION@\"
// each feature followed by a comma
#define TQ_CLAP_FEATURES @_features@
" @ONLY)

  file(GLOB _wrapper CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/builds/clap/*.cpp")
  add_library(${target} MODULE ${A_SOURCES} ${_wrapper})
  target_compile_options(${target} PRIVATE ${TQ_WARNINGS})
  target_include_directories(${target} PRIVATE "${_info_dir}" "${PROJECT_SOURCE_DIR}/src")
  target_include_directories(${target} SYSTEM PRIVATE "${TQ_CLAP_INCLUDE_DIR}")
  target_link_libraries(${target} PRIVATE ${A_LINKS} tonquill tq_juce_gui)

  set(_dir "${CMAKE_BINARY_DIR}/CLAP")
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX ".clap"
    OUTPUT_NAME "${A_NAME}"
    LIBRARY_OUTPUT_DIRECTORY "${_dir}"
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS "${TQ_CLAP_EXPORTS_FILE}"
    TQ_BUNDLE "${_dir}/${A_NAME}.clap"
    TQ_FORMAT CLAP
    TQ_TESTED_BY "${A_TESTED_BY}")
  target_link_options(${target} PRIVATE
    "-Wl,--version-script=${TQ_CLAP_EXPORTS_FILE}" "-Wl,-z,defs")

  set_property(GLOBAL APPEND PROPERTY TQ_PLUGIN_TARGETS ${target})
endfunction()

# Called once after the tests are added: gives each plug-in's and program's test executables
# the bundle's or program's path and builds it first.
function(tq_connect_plugin_tests)
  get_property(_programs GLOBAL PROPERTY TQ_STANDALONE_TARGETS)
  foreach(p IN LISTS _programs)
    get_target_property(_folders ${p} TQ_TESTED_BY)
    string(TOUPPER "${p}" _upper)
    string(MAKE_C_IDENTIFIER "${_upper}" _upper)
    foreach(f IN LISTS _folders)
      if(TARGET tq_tests_${f})
        add_dependencies(tq_tests_${f} ${p})
        target_compile_definitions(tq_tests_${f} PRIVATE
          "TQ_STANDALONE_${_upper}_PROGRAM=\"$<TARGET_FILE:${p}>\"")
      endif()
    endforeach()
  endforeach()

  get_property(_plugins GLOBAL PROPERTY TQ_PLUGIN_TARGETS)
  foreach(p IN LISTS _plugins)
    get_target_property(_bundle ${p} TQ_BUNDLE)
    get_target_property(_folders ${p} TQ_TESTED_BY)
    get_target_property(_format ${p} TQ_FORMAT)
    string(TOUPPER "${p}" _upper)
    string(MAKE_C_IDENTIFIER "${_upper}" _upper)
    foreach(f IN LISTS _folders)
      if(TARGET tq_tests_${f})
        add_dependencies(tq_tests_${f} ${p})
        target_compile_definitions(tq_tests_${f} PRIVATE "TQ_${_format}_${_upper}_BUNDLE=\"${_bundle}\"")
      endif()
    endforeach()
  endforeach()
endfunction()
