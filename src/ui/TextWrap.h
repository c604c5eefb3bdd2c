#pragma once

// Lines of a text wrapped to a width in a font, for texts drawn line by line in boxes of their
// own (help texts, a refusal's reason).

#include <juce_graphics/juce_graphics.h>

namespace tq
{

// Words are kept whole and joined by single spaces; a word wider than the width (a long file
// name) is broken where it reaches the width.
juce::StringArray wrapTextToWidth (const juce::String& text, const juce::Font& font, float width);

} // namespace tq
