/*
 * Declares a panel that keeps only view state, such as scroll position, hover and the running
 * drag, while the sound settings live in the SoundFontPlayer it points to. Call setPlayer() first;
 * until then the panel paints just its background and ignores loading. Its hit areas exist only
 * after a paint, so code that looks them up through getArea() or getKnobHits() has to paint first
 * and convert the points with toComponent().
 */
#pragma once

// The editor of the built-in SoundFont player: LOAD and drop of ".sf2" files, the preset list,
// level, pressure-to-volume and bend knobs, pitch and bends modes with help texts and live
// statistics, on a 960 x 600 design canvas. Its timer also frees the player's retired fonts.
// Message thread only.

#include "app/FileChoosers.h"
#include "instruments/soundfont/SoundFontPlayer.h"

#include "instruments/panels/PanelView.h"

#include "ui/TimerWhileShowing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tq
{

class BuiltInSoundFontPanel : public juce::Component, public juce::FileDragAndDropTarget, private juce::Timer
{
public:
    // May be left empty; it is checked before the call.
    std::function<void(int)> onSelectInstrument;  // tab strip: 0 Synth, 1 Sampler
    std::function<void()> onClose;                // held for the owner

    using MenuLauncher = std::function<void(juce::PopupMenu, std::function<void(int)>)>;
    MenuLauncher menuLauncher;  // tests replace it

    // Square hit box of one knob in design units. The id is 1 for level, 2 for pressure to volume
    // and 3 for bend, and becomes activeControl when the knob is pressed.
    struct SoundFontKnobHit
    {
        float x, y, w, h;
        int id;
    };

    BuiltInSoundFontPanel();
    ~BuiltInSoundFontPanel() override;

    void setPlayer(SoundFontPlayer* p);
    SoundFontPlayer* getPlayer() const noexcept { return player; }
    void loadSoundFontFile(const juce::File& file);
    // Takes x in design units and clamps it to the track; has no effect while the track is not
    // shown.
    void setCrossfadeFromX(float x);

    // Static with a SafePointer, so a late answer from a chooser or menu does not touch a deleted
    // panel.
    static void handleChosenFile(juce::Component::SafePointer<BuiltInSoundFontPanel> panel, const juce::File& file);
    static void handleMenuResult(juce::Component::SafePointer<BuiltInSoundFontPanel> panel, int result);

    // Hit areas of the last paint (design units), state and view.
    enum Area { loadButton, settingsButton, presetList, autoPill, crossfadeTrack, resamplePill, crossfadePill,
                // Order matters: the three bends pills and the three tabs are each filled as a run
                // from their first entry. areaCount must stay last, as it sizes the array.
                smoothPill, glissandoPill, frettedPill, tab0, tab1, tab2, areaCount };
    juce::Rectangle<float> getArea(Area a) const { return areas[a]; }
    const juce::Array<SoundFontKnobHit>& getKnobHits() const noexcept { return knobHits; }
    int getListScroll() const noexcept { return listScroll; }
    int getVisibleRows() const noexcept { return visibleRows; }
    const juce::String& getErrorText() const noexcept { return errorText; }
    bool isFileDragHovering() const noexcept { return fileDragHover; }
    juce::Point<float> toComponent(juce::Point<float> d) const { return view.toComponent(d); }

    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    void timerCallback() override;

private:
    juce::Point<float> toDesign(juce::Point<float> p) const { return view.toDesign(p); }
    void drawKnob(juce::Graphics& g, float cx, float y, const juce::String& label, const juce::String& value, float v,
                  juce::Colour colour, int id);
    void drawPillButton(juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, juce::Colour colour,
                        bool lit);
    void drawSectionHeader(juce::Graphics& g, float x, float y, const juce::String& text, juce::Colour colour,
                           float width);
    float knobValue(int id) const;

    // Not owned. Whoever destroys the player must call setPlayer(nullptr) first, because paint and
    // the timer use the pointer.
    SoundFontPlayer* player = nullptr;
    PanelView view;
    juce::Point<float> hoverPoint { -1.0f, -1.0f };
    juce::Rectangle<float> areas[areaCount];
    juce::Array<SoundFontKnobHit> knobHits;
    // 0 means no drag; 1 to 3 are knob ids and 4 is the smoothness track.
    int activeControl = 0;
    // Pointer height and knob position (0 to 1) at the press; a knob drag is measured from both.
    float dragStartY = 0, dragStartValue = 0;
    // Index of the preset in the top row.
    int listScroll = 0;
    int visibleRows = 1;
    float rowHeight = 22;
    bool fileDragHover = false;
    void setDragHover(bool on)
    {
        fileDragHover = on;
        repaint();
    }
    juce::String errorText;
    // Kept as a member because the chooser has to outlive the call that opens it.
    std::unique_ptr<tq::ScaledFileChooser> fileChooser;
    // Hidden, the timer still frees retired fonts.
    TimerWhileShowing showingTimer{ *this, *this, 66, {}, [this] { return player != nullptr && player->retiredCount() > 0; } };
};

}  // namespace tq
