# JUCE is compiled once, in three static layers; every target links the layer it needs.
#   tq_juce_core  : juce_core, juce_cryptography              (model, formats, extract tool)
#   tq_juce_audio : events, data structures, audio basics, formats, dsp (no window, no device)
#   tq_juce_gui   : graphics, gui, audio devices, plug-in hosting
# The module targets' sources are taken directly, so no consumer compiles JUCE again.

find_package(JUCE CONFIG REQUIRED)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(TQ_ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(TQ_CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(TQ_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisfile vorbisenc ogg)
pkg_check_modules(TQ_FREETYPE REQUIRED IMPORTED_TARGET freetype2 fontconfig)
pkg_check_modules(TQ_ALSA REQUIRED IMPORTED_TARGET alsa)

set(TQ_JUCE_DEFINITIONS
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=1
  JUCE_VST3_CAN_REPLACE_VST2=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_USE_MP3AUDIOFORMAT=1
  JUCE_USE_FLAC=1
  JUCE_USE_OGGVORBIS=1
  JUCE_PLUGINHOST_VST3=1
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# dsp::FFT runs on the system's single-precision FFTW, loaded at run time (libfftw3f.so, from
# libfftw3-dev), and falls back to the framework's own transform when it is missing; the module
# is then compiled through our copy of its unit, which adds that engine (cmake/juce/JuceDspModule.cpp).
option(TQ_SHARED_FFTW "Let juce::dsp::FFT use the system's FFTW when it is installed" ON)

function(_tq_juce_layer name)
  cmake_parse_arguments(A "" "" "MODULES;DEPENDS;LIBS" ${ARGN})
  add_library(${name} STATIC)
  foreach(m IN LISTS A_MODULES)
    get_target_property(srcs juce::${m} INTERFACE_SOURCES)
    # The audio-processors module is compiled through our copy of its unit, which adds the
    # process-lifetime hold on its VST3 run loop (src/hosting/Vst3RunLoop.h).
    list(TRANSFORM srcs REPLACE ".*/juce_audio_processors/juce_audio_processors\\.cpp$"
         "${PROJECT_SOURCE_DIR}/cmake/juce/JuceAudioProcessorsModule.cpp")
    if(TQ_SHARED_FFTW)
      list(TRANSFORM srcs REPLACE ".*/juce_dsp/juce_dsp\\.cpp$" "${PROJECT_SOURCE_DIR}/cmake/juce/JuceDspModule.cpp")
    endif()
    target_sources(${name} PRIVATE ${srcs})
    target_include_directories(${name} SYSTEM PUBLIC
      $<TARGET_PROPERTY:juce::${m},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} PUBLIC
      $<TARGET_PROPERTY:juce::${m},INTERFACE_COMPILE_DEFINITIONS>)
  endforeach()
  target_compile_definitions(${name} PUBLIC ${TQ_JUCE_DEFINITIONS})
  target_link_libraries(${name} PUBLIC ${A_DEPENDS} ${A_LIBS})
  # JUCE's own sources are not ours to warn about.
  target_compile_options(${name} PRIVATE -w)
  set_property(TARGET ${name} PROPERTY JOB_POOL_COMPILE tq_heavy_compile)
endfunction()

_tq_juce_layer(tq_juce_core
  MODULES juce_core juce_cryptography
  LIBS Threads::Threads ${CMAKE_DL_LIBS} rt PkgConfig::TQ_ZLIB PkgConfig::TQ_CURL)

_tq_juce_layer(tq_juce_audio
  MODULES juce_events juce_data_structures juce_audio_basics juce_audio_formats juce_dsp
  DEPENDS tq_juce_core
  LIBS PkgConfig::TQ_CODECS)

# The framework's FLAC decoder trips the undefined-behaviour check; only the audio-format
# module's own unit goes without it, so FLAC files decode in sanitizer builds too.
if(TQ_SANITIZE MATCHES "undefined")
  get_target_property(_tq_format_srcs juce::juce_audio_formats INTERFACE_SOURCES)
  set_source_files_properties(${_tq_format_srcs} PROPERTIES COMPILE_OPTIONS "-fno-sanitize=undefined")
endif()

if(TQ_BUILD_GUI)
  pkg_check_modules(TQ_IMG REQUIRED IMPORTED_TARGET libpng libjpeg)
  _tq_juce_layer(tq_juce_gui
    MODULES juce_graphics juce_gui_basics juce_gui_extra juce_audio_devices
            juce_audio_processors juce_audio_utils
    DEPENDS tq_juce_audio
    LIBS PkgConfig::TQ_FREETYPE PkgConfig::TQ_ALSA PkgConfig::TQ_IMG)
  # The framework's GIF reader indexes its buffer at -2 on its first block (a read inside its
  # own object, harmless): the index check ended a sanitizer program the first time it made the
  # dragging-hand cursor, whose picture is a GIF. The graphics module's own unit goes without
  # that one check.
  if(TQ_SANITIZE MATCHES "undefined")
    get_target_property(_tq_graphics_srcs juce::juce_graphics INTERFACE_SOURCES)
    set_source_files_properties(${_tq_graphics_srcs} PROPERTIES COMPILE_OPTIONS "-fno-sanitize=bounds")
  endif()
endif()
