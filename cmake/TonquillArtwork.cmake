# The roll's tool icons (SVG), hint glyphs and cursor images (PNG), compiled into the static
# library tq_roll_art (header "RollArt.h", namespace RollArt). scripts/make_roll_art.py draws
# the PNGs.

file(GLOB _tq_roll_art CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/resources/roll/*.svg" "${PROJECT_SOURCE_DIR}/resources/roll/*.png")
list(SORT _tq_roll_art)

juce_add_binary_data(tq_roll_art NAMESPACE RollArt HEADER_NAME RollArt.h
  SOURCES ${_tq_roll_art})
