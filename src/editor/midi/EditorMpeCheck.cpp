// The synth MPE check: a hidden copy of the hosted synth is measured on its own thread and
// the outcome shown as a plain-language report with buttons that fix what can be fixed.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "editor/files/EditorHiddenCopy.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "editor/midi/MidiSettingsState.h"
#include "editor/midi/MpeCheckState.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "ui/DeferredCalls.h"

namespace tq
{

// Shown while the measurement runs. It has no buttons, so nothing can be chosen until a result
// replaces it.
MpeReport mpeCheckingReport (const juce::String& name)
{
    MpeReport r;
    r.title = "Checking " + name + "...";
    r.rows.push_back ({ MpeReportRow::working, "Listening to a hidden copy of " + name + " (the one you play is not touched)." });
    return r;
}

// Turns the measured result into rows and buttons without touching the editor. An error or a
// silent synth gives a single problem row; otherwise each property adds a row only if it was
// tested, so a missing row means not measured.
MpeCheckReport buildMpeCheckReport (const MpeCheckResult& result, const juce::String& name, const juce::String& adviceText,
                                    bool outputIsMpe)
{
    MpeCheckReport out;
    auto& rows = out.report.rows;
    out.report.title = "MPE check: " + name;
    const auto add = [&rows] (int kind, const juce::String& text) { rows.push_back ({ kind, text }); };
    // At most one of these becomes true: matching the range needs MPE on, the Pitch Wheel offer
    // needs it off.
    bool offerMatch = false;
    bool offerPitchWheel = false;

    if (result.error.isNotEmpty())
    {
        add (MpeReportRow::problem, "The check could not run: " + result.error);
    }
    else if (! result.madeSound)
    {
        add (MpeReportRow::problem, name + " made no sound for a plain note (A3). Try a simple patch, then check again.");
    }
    else
    {
        if (! result.hasClearPitch)
            add (MpeReportRow::remark, "This patch has no clear pitch (a pad or noise?), so bends can't be measured. Try a simple patch.");
        if (result.bendTested && result.mpeOn)
            add (MpeReportRow::good, "MPE is on: each note bends on its own.");
        if (result.bendTested && ! result.mpeOn)
        {
            add (MpeReportRow::problem, "MPE is off: a bend on one note moves every note.");
            // Character 31 separates the parts of the advice and is not printable, so each one
            // becomes "; ".
            if (adviceText.isNotEmpty())
                add (MpeReportRow::remark, adviceText.replace (juce::String::charToString (static_cast<juce::juce_wchar> (31)), "; "));
            offerPitchWheel = true;
        }
        // The range is judged only with MPE on; with it off, the row above already names the
        // bigger problem.
        if (result.bendRangeMeasured && result.mpeOn)
        {
            const juce::String sent (result.sentRange), synth (result.synthRange);
            if (result.rangesMatch)
            {
                // If the ranges differ and the synth's is below 1, neither branch applies: no row
                // is added and no match is offered.
                add (MpeReportRow::good, "Bend range matches: Tonquill's " + sent + " semitones land exactly.");
            }
            else if (result.synthRange >= 1)
            {
                // With 48 sent and 24 in the synth, a bend drawn as 12 semitones sounds as 6, so
                // the row says "narrower" and the button offers 24.
                add (MpeReportRow::problem, name + " bends " + synth + " semitones where Tonquill sends " + sent + ", so your bends come out "
                                                + (result.synthRange < result.sentRange ? "narrower" : "wider") + " than drawn.");
                offerMatch = true;
            }
        }
        if (result.pressureTested)
        {
            if (result.pressureChangesSound)
                add (MpeReportRow::good, "Pressure changes the sound.");
            else
                add (MpeReportRow::remark, "Pressure doesn't change this patch (map it in the synth to use it).");
        }
        if (result.slideTested)
        {
            if (result.slideChangesSound)
                add (MpeReportRow::good, "Slide (CC74) changes the sound.");
            else
                add (MpeReportRow::remark, "Slide (CC74) doesn't change this patch (map it in the synth to use it).");
        }
        if (! outputIsMpe)
            add (MpeReportRow::remark, "Tonquill is sending Pitch Wheel right now, not MPE.");
    }

    // The position of "Check again" depends on this button: index 1 when a match is offered,
    // otherwise 0. That is why onMpeCheckButton goes by the text.
    if (offerMatch)
        out.report.buttons.add ("Match bend range (" + juce::String (result.synthRange) + ")");
    out.report.buttons.add ("Check again");
    if (offerPitchWheel)
        out.report.buttons.add ("Use Pitch Wheel instead");
    out.synthRange = result.synthRange;
    return out;
}

// ---- the editor's side -----------------------------------------------------------------------

void TonquillAudioProcessorEditor::startMpeCheck()
{
    // Gathers all the hidden copy needs (state, description, rate, bend range), shows the waiting
    // report and hands the work over; the result is not ready when this returns.
    auto& p = *processor;
    juce::String name;
    {
        // The name is read under the callback lock, and the inner scope releases it before any of
        // the slower work below.
        const juce::ScopedLock lock (p.getCallbackLock());
        name = p.synthHost.getPluginName();
    }
    // A second start is ignored while one check runs; the flag is set only after the guards have
    // passed.
    if (! p.synthHost.isPluginLoaded() || name.isEmpty() || mpeCheckRunning)
        return;
    if (! mpeCheck->makeDialog || ! mpeCheck->measure)
    {
        roll.showHeaderTip ("MPE check", "The MPE check is not available in this build yet.");
        return;
    }
    // The hosted synth's saved state, as the sketch stores it.
    juce::MemoryBlock state;
    // If nothing was saved or there is no PluginState child, the block stays empty and the check
    // goes on with it.
    if (const auto saved = p.synthHost.saveState())
        if (const auto* stateElement = saved->getChildByName ("PluginState"))
            state.fromBase64Encoding (stateElement->getAllSubText());
    const auto description = p.synthHost.getCurrentDescription();

    mpeCheckRunning = true;
    showMpeCheckDialog();
    // makeDialog may give nothing; the measurement is started all the same.
    if (mpeCheck->dialog != nullptr)
    {
        mpeCheck->dialog->setReport (mpeCheckingReport (name));
        // Takes away the handler of an earlier report, whose buttons must not act during the new
        // run.
        mpeCheck->dialog->onButton = nullptr;
    }

    HiddenCopyRequest request;
    request.state = std::move (state);
    const double rate = p.getSampleRate();
    // The sample rate can still be 0 before playback has been prepared; 48000 is used then, since
    // the copy needs a real rate.
    request.sampleRate = rate > 0.0 ? rate : 48000.0;
    request.bendRange = p.mpePitchBendRange.load();
    request.name = name;
    request.check = mpeCheck->measure;
    createHiddenCopy (p.synthHost.getFormatManager(), description, std::move (request), EditorRef (this));
}

// Leaves an open dialog as it is, so the waiting report and the result can share one window.
void TonquillAudioProcessorEditor::showMpeCheckDialog()
{
    if (mpeCheck->dialog != nullptr || ! mpeCheck->makeDialog)
        return;
    if (hostedPluginEditor != nullptr)
        hostedPluginEditor->hideFloatWindow();
    mpeCheck->dialog = mpeCheck->makeDialog();
    if (mpeCheck->dialog == nullptr)
        return;
    const EditorRef safe (this);
    auto* made = mpeCheck->dialog.get();
    // The comparison with made keeps a late close from an older dialog from shutting a newer one.
    made->onClose = [safe, made]
    {
        if (safe != nullptr && safe->mpeCheck->dialog.get() == made)
            safe->closeMpeCheckDialog();
    };
    addAndMakeVisible (*made);
    made->setBounds (0, 0, getWidth(), getHeight());
    made->toFront (false);
}

// Opens the dialog again if the user closed it during the measurement, so the result is still
// shown.
void TonquillAudioProcessorEditor::showMpeCheckReport (const MpeCheckResult& result, const juce::String& name)
{
    showMpeCheckDialog();
    if (mpeCheck->dialog == nullptr)
        return;
    // Mode 0 is the one that counts as MPE here; useMpePitchWheel stores 1.
    const auto built = buildMpeCheckReport (result, name, hostedSynthGuideText, processor->midiOutputMode.load() == 0);
    mpeCheck->dialog->setReport (built.report);
    const EditorRef safe (this);
    // The labels and the range are captured by value because built ends with this method, while
    // the button may be pressed much later.
    mpeCheck->dialog->onButton = [safe, buttons = built.report.buttons, range = built.synthRange] (int index)
    {
        if (safe != nullptr)
            safe->onMpeCheckButton (index, buttons, range);
    };
}

// Tells the buttons apart by how their text begins, and anything that is neither "Match" nor
// "Check" counts as the Pitch Wheel offer. New or reworded labels in buildMpeCheckReport have to
// be followed here.
void TonquillAudioProcessorEditor::onMpeCheckButton (int index, const juce::StringArray& buttons, int synthRange)
{
    if (index < 0 || index >= buttons.size())
        return;
    const auto& text = buttons[index];
    if (text.startsWith ("Match"))
    {
        // Stored before the new check starts, because startMpeCheck reads this value as the bend
        // range to send.
        processor->mpePitchBendRange.store (synthRange);
        roll.showHint ("MPE bend range set to " + juce::String (synthRange) + " to match the synth", 3000);
        // startMpeCheck can clear onButton, and with it the captured list behind buttons, so
        // neither buttons nor text may be read after this call.
        startMpeCheck();
    }
    else if (text.startsWith ("Check"))
    {
        startMpeCheck();
    }
    else
    {
        if (mpeCheck->dialog != nullptr)
            mpeCheck->dialog->finish();
        useMpePitchWheel();
    }
}

// Switches the processor first, then tells the synth through the same hook or direct call as
// copyMidiOutputSettings, with 0 members to end MPE.
void TonquillAudioProcessorEditor::useMpePitchWheel()
{
    auto& p = *processor;
    p.midiOutputMode.exchange (1);
    if (midiSettings->sendMpeConfiguration)
        midiSettings->sendMpeConfiguration (0);
    else
        p.synthHost.sendMpeConfiguration (0);
    // The pill draws from its own copy of the values, so the new mode and the mono bend range have
    // to be written to it as well.
    outputModePill.values.pitchWheelMode = true;
    outputModePill.values.bendRange = p.monoBendRange.load();
    outputModePill.repaint();
    resized();
    roll.showHint ("MIDI out: Pitch Wheel (one bend for all notes)", 3000);
}

// Takes the dialog off the editor now but leaves its deletion for later, because this can run from
// the dialog's own onClose, and destroying it there would pull it from under the running call.
void TonquillAudioProcessorEditor::closeMpeCheckDialog()
{
    if (mpeCheck->dialog == nullptr)
        return;
    removeChildComponent (mpeCheck->dialog.get());
    mpeCheck->dialog->setVisible (false);
    deleteComponentLater (std::move (mpeCheck->dialog));
    if (hostedPluginEditor != nullptr)
        hostedPluginEditor->showFloatWindow();
}

} // namespace tq
