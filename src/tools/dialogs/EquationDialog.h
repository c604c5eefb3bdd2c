#pragma once

// The Equation panel: the equation editor, the parameter sliders its text uses, the range and
// mapping fields, the example chips, a plot of the preview notes its owner hands back, and Play
// and Place. It edits an EquationGen::Settings copy and reports every change; the owner samples
// the notes, previews, places and deletes the panel.

#include "ui/RollTypes.h"
#include "tools/dialogs/GeneratorWidgets.h"
#include "tools/equation/EquationNotes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace tq
{

class EquationDialog : public juce::Component,
                       public juce::TextEditor::Listener,
                       public juce::KeyListener,
                       public juce::Timer,
                       public FloatingNoteDialog
{
public:
    // A single-line number field: a typed or pasted single space goes to onSpace, other spaces
    // are dropped.
    class NumberEditor : public juce::TextEditor
    {
    public:
        bool keyPressed (const juce::KeyPress& key) override;
        void insertTextAtCaret (const juce::String& text) override;

        std::function<void()> onSpace;
    };

    enum Field
    {
        startBarField,
        lengthField,
        pitchField,
        centreField,
        xFromField,
        xToField,
        unitField,
        breakField,
        clipField,
        numFields
    };

    explicit EquationDialog (const EquationGen::Settings& start);
    ~EquationDialog() override;

    std::function<void (const EquationGen::Settings&)> onSettingsChanged;
    std::function<void()> onPlace, onClose, onPlayToggle;
    std::function<bool()> isPlaying;
    std::function<double (const juce::String&)> parsePitch;  // below 0: not a pitch
    std::function<juce::String (double)> formatPitch;
    double beatsPerBar = 4.0;
    std::function<void()> onLayoutChanged, onReturnFocus, onSpaceKey;

    EquationGen::Settings settings;
    std::vector<NoteData> previewNotes;
    juce::String previewMessage;

    // Compiles the text for the sliders it uses and lays out every child and hit area.
    void recompile();
    // Writes the settings into the editor, the fields and the sliders without notifications.
    void syncRangeFields();
    float getEditorHeight() const;    // UI units
    float getExamplesHeight() const;  // UI units
    void notifySettingsChanged();

    // Three decimals without trailing zeros: 16, 0.5, -6.283.
    static juce::String formatFieldNumber (double value);
    // The status line's text under the editor.
    juce::String getStatusText() const;
    juce::String getSubtitle() const;

    bool isMoreOpen() const { return moreOpen; }
    bool isSnapChosen() const { return snapChosen; }
    bool isSliderShown (int k) const { return slidersShown[(size_t) k]; }

    juce::TextEditor& getEquationEditor() { return *equationEditor; }
    juce::TextEditor& getField (Field f) { return *fields[(size_t) f]; }
    juce::Slider& getSlider (int k) { return sliders[(size_t) k]; }
    GlowButton& getPlaceButton() { return placeButton; }
    GlowButton& getCancelButton() { return cancelButton; }
    GlowButton& getPlayButton() { return playButton; }

    // The painted and pressed areas of the last layout.
    struct Hits
    {
        juce::Rectangle<float> title, close, status, examples, plot, modeRow, more, mappingCaption, stepCaption,
            snapCaption, help, glide, notes, beatsOctaves, spanFit, perY, modeText;
        std::array<juce::Rectangle<float>, 4> steps;
        std::array<juce::Rectangle<float>, 3> snaps;
        std::vector<juce::Rectangle<float>> exampleChips;
    };
    const Hits& getHits() const { return hits; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void timerCallback() override;

private:
    std::unique_ptr<juce::TextEditor> makeEditor (bool equation, bool number);
    std::vector<juce::Rectangle<float>> layoutExampleChips (float x, float y, float width) const;
    void drawChip (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool selected) const;
    void drawFieldLabel (juce::Graphics& g, Field f, const juce::String& text) const;
    void paintPlot (juce::Graphics& g) const;
    void chooseExample (size_t index);
    void syncAndNotify();

    bool moreOpen = false;
    bool dragging = false;
    bool snapChosen = false;
    juce::ComponentDragger dragger;

    std::unique_ptr<juce::TextEditor> equationEditor;
    std::array<std::unique_ptr<juce::TextEditor>, numFields> fields;
    std::array<juce::Slider, 4> sliders;
    GlowButton placeButton, cancelButton, playButton;
    bool lastPlaying = false;

    std::array<bool, 4> slidersShown {};
    Hits hits;
    juce::Point<float> mouse { -1.0f, -1.0f };
};

} // namespace tq
