#pragma once

// The header's panel buttons: file, undo and redo, the synth tab, settings, fullscreen, mixer
// and playlist. Each paints the header panel and its own label or icon, keeps the fields its
// owner writes and reports clicks through callbacks (an empty one is skipped).

#include "editor/header/HeaderWidget.h"

namespace tq
{

class FileButton : public HeaderWidget
{
public:
    FileButton();
    juce::String label { "FILE" };
    std::function<void()> onClick;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
};

class UndoRedoButton : public HeaderWidget
{
public:
    explicit UndoRedoButton (bool redo = false) : isRedo (redo) {}
    bool isRedo = false;
    // Written by the owner from canUndo / canRedo; a release does nothing while false.
    bool enabled = true;
    std::function<void()> onClick;

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
};

class SynthTabButton : public HeaderWidget
{
public:
    SynthTabButton();
    juce::String label { "SYNTH" };
    std::function<void()> onClick, onRightClick;

    void setLabel (const juce::String& text);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
};

class SettingsButton : public HeaderWidget
{
public:
    SettingsButton();
    std::function<void()> onClick;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
};

class FullscreenButton : public HeaderWidget
{
public:
    FullscreenButton();
    std::function<void()> onClick;
    std::function<bool()> isFullscreen;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    bool queryFullscreen() const { return isFullscreen ? isFullscreen() : false; }
};

// The mixer and playlist buttons: a release inside with any button clicks; lit while active.
class NavButton : public HeaderWidget
{
public:
    std::function<void()> onClick;
    std::function<bool()> isActive;

    void mouseUp (const juce::MouseEvent& e) override;

protected:
    bool queryActive() const { return isActive ? isActive() : false; }
    // Draws the panel with the active outline; returns the icon colour.
    juce::Colour paintNavPanel (juce::Graphics& g);
};

class MixerNavButton : public NavButton
{
public:
    MixerNavButton() { setTooltip ("Mixer"); }
    void paint (juce::Graphics& g) override;
};

class PlaylistNavButton : public NavButton
{
public:
    PlaylistNavButton() { setTooltip ("Playlist"); }
    void paint (juce::Graphics& g) override;
};

// Icon paths on the 24-unit grid, mapped so that (12, 12) lies on the button's centre.
juce::Path makeUndoArrowPath (bool redo);
juce::Path makeGearPath();
juce::AffineTransform gridToButton (float w, float h, float unit);

} // namespace tq
