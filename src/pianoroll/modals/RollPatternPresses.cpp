// Presses on the Save as Pattern dialog and the Edit / Delete menu of a custom chord pill.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/stamps/RollChordFeature.h"

#include "app/UiStyle.h"

namespace tq
{

namespace
{

// Pills of the given widths laid out in rows from `origin`, `gap` apart, a row at most `rowWidth`
// wide, rows `height + rowGap` apart.
std::vector<juce::Rectangle<float>> flowPills (const std::vector<float>& widths, juce::Point<float> origin, float rowWidth,
                                               float height, float gap, float rowGap)
{
    std::vector<juce::Rectangle<float>> pills;
    float x = origin.x, y = origin.y;
    for (const float w : widths)
    {
        if (x > origin.x && x + w > origin.x + rowWidth)
        {
            x = origin.x;
            y += height + rowGap;
        }
        pills.push_back ({ x, y, w, height });
        x += w + gap;
    }
    return pills;
}
} // namespace

void PianoRollEditor::closePatternNameEditor()
{
    saveStampDialogOpen = false;
    bandPress.patternDialog.pending = {};
    if (commandHooks.closePatternNameEditor)
        commandHooks.closePatternNameEditor();
    repaint();
}

bool PianoRollEditor::pressSavePatternDialog (const RollPointer& p)
{
    if (! saveStampDialogOpen)
        return false;
    auto& d = bandPress.patternDialog;
    const auto card = patternDialogCard (getWidth(), getHeight());
    const auto at = p.position;
    if (! card.contains (at))
    {
        closePatternNameEditor();
        return true;
    }
    const float left = card.getX(), top = card.getY();
    if (pressIn ({ left + 20.0f, top + 128.0f, 280.0f, 24.0f }, p))
    {
        if (d.nameEditor != nullptr)
            d.nameEditor->grabKeyboardFocus();
        return true;
    }

    // the tag chips and "+ Add"
    const auto tags = stampLibrary != nullptr ? stampLibrary->getTags() : juce::StringArray();
    const auto font = makeJuraMediumFont (9.0f * uiScale());
    std::vector<float> widths;
    for (const auto& tag : tags)
        widths.push_back (font.getStringWidthFloat (tag) + 12.0f);
    widths.push_back (font.getStringWidthFloat ("+ Add") + 12.0f);
    const auto chips = flowPills (widths, { left + 20.0f, top + 176.0f }, 280.0f, 18.0f, 4.0f, 2.0f);
    for (int i = 0; i < tags.size(); ++i)
    {
        if (! pressIn (chips[static_cast<size_t> (i)], p))
            continue;
        if (d.pending.tags.contains (tags[i]))
            d.pending.tags.removeString (tags[i]);
        else
            d.pending.tags.add (tags[i]);
        repaint();
        return true;
    }
    if (pressIn (chips.back(), p))
    {
        RollTextPrompt prompt;
        prompt.title = "Add Tag";
        prompt.message = "Enter a new tag:";
        prompt.fieldName = "tag";
        prompt.fieldLabel = "Tag";
        juce::Component::SafePointer<PianoRollEditor> safe (this);
        showRollTextPrompt (*this, prompt,
                            [safe] (int result, const juce::String& text)
                            {
                                if (safe == nullptr)
                                    return;
                                if (result == 1 && text.isNotEmpty())
                                    safe->bandPress.patternDialog.pending.tags.add (text);
                                safe->repaint();
                            });
        return true;
    }

    const float buttonWidth = (280.0f - 8.0f) / 2.0f;
    if (pressIn ({ left + 20.0f, top + 324.0f, buttonWidth, 30.0f }, p))
    {
        closePatternNameEditor();
        return true;
    }
    if (pressIn ({ left + 164.0f, top + 324.0f, buttonWidth, 30.0f }, p) && stampLibrary != nullptr)
    {
        auto pattern = d.pending;
        if (d.nameEditor != nullptr)
            pattern.name = d.nameEditor->getText();
        if (pattern.name.isEmpty())
            pattern.name = "Pattern " + juce::String (stampLibrary->getStampCount() + 1);
        stampLibrary->saveStamp (pattern);
        if (tool == kToolStamp)
        {
            d.stampPatternMode = true;
            d.currentStamp = stampLibrary->getStampCount() - 1;
        }
        closePatternNameEditor();
    }
    return true;
}

bool PianoRollEditor::pressChordPillMenu (const RollPointer& p)
{
    return chordFeature != nullptr && chordFeature->pressCustomChordMenu (p);
}

void PianoRollEditor::handleChordPillMenuResult (int chord, int result)
{
    if (chordFeature != nullptr)
        chordFeature->customChordMenuResult (chord, result);
}

} // namespace tq
