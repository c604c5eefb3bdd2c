#pragma once

// "Tune Points": applies a tuning of the library to the notes or points it was given. Category
// tabs, the preset list, the root ("Auto" or a fixed root), the reference pitch, a preview of
// each line's cent offset, Scala import and deletion of user tunings. It changes no note: the
// opener's onApply reads its choices.

#include "app/FileChoosers.h"
#include "ui/RollNoteDialogs.h"
#include "tools/dialogs/GeneratorWidgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace tq
{

class TuneDialog : public RollTuneDialog
{
public:
    TuneDialog();
    ~TuneDialog() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void setNotes (const std::vector<NoteData>& notes) override;
    Tuning getChosenTuning() const override;
    int getChosenTuningIndex() const override { return selectedTuning; }
    int getRoot() const override { return rootBox.getSelectedId() - 1; }
    bool isAutoRoot() const override { return autoRoot; }
    double getReferenceHz() const override { return referenceHz; }

    void rebuildNoteList();
    void commitReferenceHz();
    void rebuildCategories();
    void importScalaFile();
    // The chooser's completion with its result (tests call it with files).
    void importChosenFile (const juce::File& file);
    // Asks, then deletes the user tuning at an index of allTunings.
    void deleteUserTuning (int index);
    void confirmDeleteUserTuning (int index);

    struct Preset
    {
        juce::String name;
        int index = 0;
    };
    const std::vector<Preset>& currentPresets() const;
    int customTab() const { return categories.indexOf ("Custom"); }
    juce::Rectangle<float> presetRowBounds (int row) const;
    juce::Rectangle<float> tabBounds (int tab) const;

    std::vector<Tuning> builtInTunings, userTunings, allTunings;
    juce::StringArray categories;
    int selectedCategory = 0, selectedTuning = 0;
    std::vector<std::vector<Preset>> presetsByCategory;
    std::vector<NoteData> notes;
    bool autoRoot = true;
    double referenceHz = 440.0;
    int tabRowY = 0, presetListTop = 0, rootRowY = 0, buttonRowY = 0, separator1Y = -1, separator2Y = -1;
    juce::Rectangle<float> autoToggle, importButton;
    std::vector<float> tabWidths;
    float scrollOffset = 0.0f;
    juce::Rectangle<int> presetList;

    juce::Label rootLabel, refLabel;
    juce::ComboBox rootBox;
    juce::TextEditor noteList, referenceField;
    GlowButton applyButton, cancelButton;
    juce::ComponentDragger dragger;
    std::unique_ptr<tq::ScaledFileChooser> importChooser;
    std::unique_ptr<juce::Component> deleteQuestion;
    // The user's answer to a delete question; empty: the confirm card.
    std::function<void (const juce::String& name, std::function<void (bool)> answer)> askDelete;

private:
    bool draggingTitle = false;
    bool chosenRootDependent() const;
    void afterLibraryChange();
};

} // namespace tq
