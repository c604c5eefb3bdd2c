/*
 * Describes each tool dialog as a row of callbacks, so that one test body can loop over them all.
 * A test opens a row, may move its control, compares the notes, then cancels. The callbacks take
 * the roll as an argument and hold no dialog pointer, so the table can be built before any dialog
 * exists. The fixture keeps the settings shared by the whole process from leaking between tests.
 */
#pragma once

// The roll's tool dialogs as a user opens them (a key or a quick action on the selection), with
// the control each moves and its Cancel, and a fixture whose quick bar has room for every action.

#include "pianoroll/input/keys/RollKeyTestKeys.h"
#include "pianoroll/input/press/RollBandPressFixture.h"

#include <functional>
#include <vector>

namespace tq::test
{

// Blocks for about 20 ms while queued messages are delivered, so checks made afterwards see work
// that was posted and not run at once.
inline void drainMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

// Calls a copy: the call deletes the dialog that holds the callback.
inline void callCopy (const std::function<void()>& f)
{
    auto copy = f;
    if (copy)
        copy();
}

struct ToolDialog
{
    // Also the key by which the switch test finds a row; the first match wins, so names must
    // differ.
    const char* name;
    std::function<void (PianoRollEditor&)> open;  // the user's key
    // Asked again at each use, because the pointer changes as the dialog opens and closes; null
    // while there is none.
    std::function<juce::Component* (PianoRollEditor&)> dialog;
    std::function<void (PianoRollEditor&)> change;  // a control moved (none: the opening previews)
    std::function<void (PianoRollEditor&)> cancel;
    // False skips the check that opening altered the stored notes, as for the equation row.
    bool previewInNotes = true;
};

// The tool dialogs that preview, each opened by its key or quick action on the selection.
inline std::vector<ToolDialog> previewToolDialogs()
{
    using R = PianoRollEditor;
    const auto keyed = [] (juce::juce_wchar c, int modifiers = 0)
    { return [c, modifiers] (R& r) { EXPECT_TRUE (r.keyPressed (charKey (c, modifiers))); }; };
    // Sync, so the listeners have run on return. JUCE notifies only when the value really changes,
    // so pick one that differs from the opening value.
    const auto slider = [] (juce::Slider& s, double v) { s.setValue (v, juce::sendNotificationSync); };
    return {
        { "arpeggiate", [] (R& r) { leftPressAt (r, r.quickBar.actionRects[static_cast<size_t> (kQuickArp)].getCentre()); }, [] (R& r) -> juce::Component* { return r.editDialogs.arpDialog.get(); },
          {}, [] (R& r) { callCopy (r.editDialogs.arpDialog->onCancel); } },
        { "unison", keyed ('u'), [] (R& r) -> juce::Component* { return r.editDialogs.unisonDialog.get(); }, {},
          [] (R& r) { callCopy (r.editDialogs.unisonDialog->onCancel); } },
        { "strum", keyed ('g'), [] (R& r) -> juce::Component* { return r.editDialogs.strumDialog.get(); },
          [slider] (R& r) { slider (r.editDialogs.strumDialog->amountSlider, 0.5); },
          [] (R& r) { callCopy (r.editDialogs.strumDialog->onCancel); } },
        { "ramp", keyed ('r', kCtrlKey), [] (R& r) -> juce::Component* { return r.editDialogs.rampDialog.get(); },
          [slider] (R& r) { slider (r.editDialogs.rampDialog->depthSlider, 5.0); },
          [] (R& r) { callCopy (r.editDialogs.rampDialog->onCancel); } },
        { "quantize", keyed ('q', kShiftKey), [] (R& r) -> juce::Component* { return r.editDialogs.quantizeDialog.get(); },
          {}, [] (R& r) { callCopy (r.editDialogs.quantizeDialog->onCancel); } },
        { "groove", keyed ('g', kShiftKey), [] (R& r) -> juce::Component* { return r.editDialogs.grooveDialog.get(); },
          [] (R& r)
          {
              auto& d = *r.editDialogs.grooveDialog;
              // Writing the field notifies nobody, hence the call to onChange by hand.
              d.settings.swing = 0.75f;
              callCopy ([&d] { d.onChange (d.settings); });
          },
          [] (R& r) { callCopy (r.editDialogs.grooveDialog->onCancel); } },
        { "chop", keyed ('k'), [] (R& r) -> juce::Component* { return r.editDialogs.chopDialog.get(); },
          [slider] (R& r) { slider (r.editDialogs.chopDialog->slicesSlider, 6.0); },
          [] (R& r) { callCopy (r.editDialogs.chopDialog->onCancel); } },
        { "lfo generator", keyed ('l', kCtrlKey), [] (R& r) -> juce::Component* { return r.editDialogs.lfoDialog.get(); },
          {}, [] (R& r) { callCopy (r.lfoGen.generator->onCancel); } },
        { "simplify", keyed ('q', kCtrlKey), [] (R& r) -> juce::Component* { return r.simplify.pitchDialog.get(); },
          [] (R& r)
          {
              // onOptionsChanged takes no argument, so the new options must be in the dialog
              // before it is called.
              auto& d = *r.simplify.pitchDialog;
              d.options.mode = 1;
              d.options.strength = 1.0;
              d.syncGridSelection();
              callCopy (d.onOptionsChanged);
          },
          [] (R& r) { callCopy (r.simplify.pitchDialog->onCancel); } },
        { "equation", keyed ('y'), [] (R& r) -> juce::Component* { return r.editDialogs.equationDialog.get(); }, {},
          [] (R& r) { r.closeEquationDialog(); }, false },
    };
}

class RollToolDialogTest : public RollBandPressTest
{
protected:
    void SetUp() override
    {
        RollBandPressTest::SetUp();
        getToolRegistry().resetToDefaults();
        // Read before the next line overwrites it, or TearDown would restore false.
        savedCollapsed = AppSettings::getInstance().quickBarCollapsed;
        AppSettings::getInstance().set (&AppSettings::quickBarCollapsed, false);
        // Rows 20 apart: index 0 at y 150, index 3 at 210. A test that resizes the roll places
        // them again.
        for (int i = 0; i < kQuickActionCount; ++i)
            roll->quickBar.actionRects[static_cast<size_t> (i)] = control (900.0f, 150.0f + 20.0f * static_cast<float> (i));
    }

    void TearDown() override
    {
        // Messages still queued run here, ahead of the base's teardown.
        drainMessages();
        getToolRegistry().resetToDefaults();
        AppSettings::getInstance().set (&AppSettings::quickBarCollapsed, savedCollapsed);
        RollBandPressTest::TearDown();
    }

    bool shown (const ToolDialog& d) const
    {
        const auto* c = d.dialog (*roll);
        // isVisible reads only the component's own flag, so the parent is checked too.
        return c != nullptr && c->isVisible() && c->getParentComponent() == roll.get();
    }

    // The dialog opened from its key or menu and its setting changed, so that it previews.
    void openWithChange (const ToolDialog& d)
    {
        d.open (*roll);
        // Stops before change, which dereferences the dialog. It leaves only this function, so
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE (shown (d));
        if (d.change)
            d.change (*roll);
    }

    bool savedCollapsed = false;
};

} // namespace tq::test
