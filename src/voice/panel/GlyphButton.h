#pragma once

// The voice panel's small icon button: play, pause, speaker, or a muted speaker.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

class GlyphButton : public juce::Button
{
public:
    enum
    {
        play = 0,
        pause = 1,
        speaker = 2,
        mutedSpeaker = 3
    };

    GlyphButton() : juce::Button ({}) {}

    int getGlyph() const noexcept { return glyph; }
    // Repaints only when the glyph changes.
    void setGlyph (int newGlyph);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    int glyph = play;
};

} // namespace tq
