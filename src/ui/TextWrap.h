#pragma once

// Lines of a text wrapped to a width in a font, for texts drawn line by line in boxes of their
// own (help texts, a refusal's reason).

#include <juce_graphics/juce_graphics.h>

namespace tq
{

// Words are kept whole and joined by single spaces; a word wider than the width (a long file
// name) is broken where it reaches the width.
juce::StringArray wrapTextToWidth (const juce::String& text, const juce::Font& font, float width);

// `before` + `name` + `after` on one line of the width: when it does not fit, the name keeps its
// start and its end around an ellipsis, the middle giving way (the texts around it stay whole).
juce::String fitNameInLine (const juce::String& before, const juce::String& name, const juce::String& after,
                            const juce::Font& font, float width);

} // namespace tq
