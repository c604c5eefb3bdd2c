# The six embedded typefaces and the fallback face for the symbols they lack, compiled into the
# static library tq_fonts (header "TonquillFonts.h", namespace TonquillFonts). scripts/setup.sh
# installs the files (the fallback comes with fonts-dejavu-core).

set(TQ_FONTS_DIR "${PROJECT_SOURCE_DIR}/third_party/fonts-npm/node_modules/@expo-google-fonts"
    CACHE PATH "Folder holding the jura and saira-semi-condensed font packages")

set(TQ_FALLBACK_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    CACHE FILEPATH "Font whose glyphs stand in for those the embedded typefaces lack")

set(_tq_font_files
  jura/500Medium/Jura_500Medium.ttf
  jura/600SemiBold/Jura_600SemiBold.ttf
  jura/700Bold/Jura_700Bold.ttf
  saira-semi-condensed/400Regular/SairaSemiCondensed_400Regular.ttf
  saira-semi-condensed/600SemiBold/SairaSemiCondensed_600SemiBold.ttf
  saira-semi-condensed/700Bold/SairaSemiCondensed_700Bold.ttf)

set(_tq_font_paths)
foreach(f IN LISTS _tq_font_files)
  if(NOT EXISTS "${TQ_FONTS_DIR}/${f}")
    message(FATAL_ERROR "Font file ${TQ_FONTS_DIR}/${f} is missing: run scripts/setup.sh")
  endif()
  list(APPEND _tq_font_paths "${TQ_FONTS_DIR}/${f}")
endforeach()

if(NOT EXISTS "${TQ_FALLBACK_FONT}")
  message(FATAL_ERROR "Font file ${TQ_FALLBACK_FONT} is missing: run scripts/setup.sh")
endif()
list(APPEND _tq_font_paths "${TQ_FALLBACK_FONT}")

juce_add_binary_data(tq_fonts NAMESPACE TonquillFonts HEADER_NAME TonquillFonts.h
  SOURCES ${_tq_font_paths})
