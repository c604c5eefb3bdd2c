// The five pages of the Preferences modal: what each row shows and what a press on it does
// besides saving its setting.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/ProductWebAddress.h"
#include "app/Theme.h"
#include "app/ToolRegistry.h"
#include "app/UiStyle.h"
#include "app/VersionText.h"
#include "pianoroll/modals/settings/RollBuildChecks.h"
#include "pianoroll/modals/settings/RollPreferenceRows.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "processor/plugins/PluginWrapper.h"
#include "online/UsagePing.h"

namespace tq
{

namespace
{

// The same string is the visible text of the link on the first page and the address a press on it
// opens. When it is empty, the link is not laid out at all, so it leaves no hit area.
juce::String privacyPage() { return productWebPage ("/privacy"); }

// True only for the CLAP build running in Bitwig. The null test has to come first, because kindOf
// takes the processor by dereferencing it. A caller that gets true may therefore use the processor
// without testing it again.
bool showsBitwigRow (const TonquillAudioProcessor* p)
{
    const auto& checks = rollBuildChecks();
    return p != nullptr && checks.kindOf (*p) == WrapperKind::clap && checks.isBitwig();
}

// Gives the footer the name of the running build. No processor, or a wrapper of the kind `other`,
// gives an empty string, and the footer then leaves out the separator dot as well.
juce::String buildWord (const TonquillAudioProcessor* p)
{
    if (p == nullptr)
        return {};
    switch (rollBuildChecks().kindOf (*p))
    {
        case WrapperKind::standalone: return "Standalone";
        case WrapperKind::vst3: return "VST3";
        case WrapperKind::clap: return "CLAP";
        case WrapperKind::other: break;
    }
    return {};
}

} // namespace

// Lays out the page of the current tab from contentTop downwards and returns its height. A
// measuring pass takes the same path as a painting one and advances rows.y by the same steps, so
// both give the same height. A new step must therefore move rows.y outside any measureOnly test.
// Hit areas are recorded in both passes, drawn texts only when painting.
float PianoRollEditor::drawPreferencePage (juce::Graphics& g, bool measureOnly, float contentTop)
{
    auto& L = settingsModals.prefs;
    auto& settings = AppSettings::getInstance();
    const float s = uiScale();
    // The content keeps a margin of 26 * s on both sides: a panel 500 wide at s = 1 leaves 448.
    // The floor of 40 keeps the width positive for a panel that has no size yet.
    const float cw = std::max (L.panel.getWidth() - 52.0f * s, 40.0f);
    // The rows only append to these lists, so they must be emptied first. Otherwise a press could
    // land on an area left from another tab or from the previous pass.
    L.rows.clear();
    L.speedTracks = {};
    L.pageTexts.clear();
    // From here on rows.y is the running position on the page, starting at contentTop. Hits and
    // texts go into L, where they remain after this local helper is gone.
    RollPreferenceRows rows (g, s, getTheme().getAccentColour(), settingsModals.mouse, measureOnly,
                             L.panel.getX() + 26.0f * s, cw, contentTop, L.rows, L.pageTexts);
    // The stored tab is limited to 0..4 before use: a stored 7 shows page 4, and a negative number
    // shows page 0.
    const int tab = juce::jlimit (0, 4, settings.prefsTab2);

    if (tab == 0)
    {
        rows.caption ("UI Scale");
        juce::StringArray labels;
        std::vector<int> values;
        // labels and values must grow together, since choice() looks up the value of a segment by
        // the index of its label.
        for (const int percent : L.scaleChoices)
        {
            labels.add (juce::String (percent) + "%");
            values.push_back (percent);
        }
        // A segment takes a sixth of the content width, at most 56 * s, rounded down to whole
        // pixels. At s = 1, a width of 448 gives 56 and a width of 300 gives 50. A chosen
        // percentage that is not among the choices highlights no segment.
        rows.choice ({}, labels, values, settings.getChosenUiScalePercent(), PrefControl::uiScale,
                     std::floor (std::min (cw / 6.0f, 56.0f * s)));
        rows.caption ("Window");
        rows.toggle ("Navigation Bar", {}, settings.navBarVisible, PrefControl::navBar,
                     "The mini-map strip under the transport. Its colour is the Nav well in Custom Colors.");
        rows.toggle ("Status Hints", {}, settings.showStatusHints, PrefControl::statusHints,
                     "The tool tips on the bottom line, right of the EXPRESSION tab.");
        // The row needs both hooks: isFullscreen supplies the state to show and onToggleFullscreen
        // carries out the press. With either one missing there is no row. The last argument gives
        // the ticked box the amber colour.
        if (onToggleFullscreen && isFullscreen)
            rows.toggle ("Fullscreen", "(F11)", isFullscreen(), PrefControl::fullscreen,
                         "Borderless full-screen view. Press F11 or Esc to exit.", true);
        rows.toggle ("Compatibility renderer (software)", {}, settings.useSoftwareRenderer, PrefControl::softwareRenderer,
                     "Leave OFF. Only enable if you see stutter or visual glitches.", true);
        // A true result also guarantees that processor is not null, which the read of clapOutbound
        // below relies on.
        if (showsBitwigRow (processor))
        {
            juce::String sub = "(CLAP, experimental)";
            if (settings.clapNoteExpressions)
            {
                // The count is read while the page is laid out, so the text shows the number as of
                // this pass. With 12 notes out it reads "(on: 12 notes sent)", and below 1 it asks
                // the user to play something.
                const int sent = processor->clapOutbound.notesOut();
                sub = sent < 1 ? juce::String ("(on: play something)") : "(on: " + juce::String (sent) + " notes sent)";
            }
            rows.toggle ("Bitwig devices: per-note", sub, settings.clapNoteExpressions, PrefControl::clapNotes,
                         "Bends each note in Polymer and Bitwig's other devices. VST3 MPE synths then need Use MPE.");
        }
        rows.caption ("Privacy");
        const juce::String pingSub = settings.usagePingAddress.isEmpty() ? "(no address set - nothing is sent)" : "";
        // The help under this row is built by hand because its second line joins plain text and a
        // link, which toggle() cannot do. The returned x lines that help up with the label, and lw
        // is what remains from there to the right edge.
        const float labelX = rows.toggleWithoutHelp ("Share Basic Usage Data", pingSub, settings.usageTelemetryEnabled,
                                                     PrefControl::usageData);
        const float lw = rows.left() + rows.width() - labelX;
        const auto helpFont = makeJuraMediumFont (12.0f);
        const float line = rows.helpLineHeight();
        // The font and colour set here also serve the second help line further down, so a drawing
        // call added between the two must not change them.
        if (! measureOnly)
        {
            g.setFont (helpFont);
            g.setColour (juce::Colour (0xFF94A3B8));
            rows.put ("Optional: random app ID, version, OS, and DAW name.", { labelX, rows.y, lw, line },
                      juce::Justification::centredLeft);
        }
        // The line is counted when measuring too; skipping it there would make the measured page
        // shorter than the painted one.
        rows.y += line;
        const juce::String lead ("No license or music data. ");
        if (! measureOnly)
            rows.put (lead, { labelX, rows.y, lw, line }, juce::Justification::centredLeft);
        // The link starts where the lead text ends, so the lead has to be measured with helpFont,
        // the font it is drawn in.
        if (const auto page = privacyPage(); page.isNotEmpty())
            rows.link (page, labelX + helpFont.getStringWidthFloat (lead), rows.y, PrefControl::privacyLink);
        // link() does not move rows.y, so its line is added here. The space is taken even when
        // there is no link, because the lead text stands on the same line.
        rows.y += line;
    }
    else if (tab == 1)
    {
        rows.caption ("Right-Click");
        // The stored mode is 0 for MENU and 1 for QUICK DELETE, the values twoWay() attaches to
        // its two halves.
        rows.twoWay ("Points", settings.rightClickPointsMode, PrefControl::rightClickPoints,
                     "Quick delete: a tap removes the point; holding opens its menu.");
        rows.twoWay ("Notes", settings.rightClickMode, PrefControl::rightClickNotes,
                     "Quick delete: a tap removes the note; holding opens its menu. Drag through to erase.");
        // The second argument identifies the slider throughout: it picks the value scale, the slot
        // in speedTracks and the hit value a press passes on. The three numbers must stay distinct
        // and within 0..2.
        rows.speedSlider ("Trackpad Scroll Speed", 0, settings.trackpadScrollSpeed, L.speedTracks);
        rows.speedSlider ("Mouse Wheel Speed", 1, settings.mouseWheelSpeed, L.speedTracks);
        rows.speedSlider ("Ctrl + Middle-Drag Zoom Speed", 2, settings.middleDragZoomSpeed, L.speedTracks);
        rows.caption ("Keys & Controllers");
        // The key name comes from the tool registry each time the page is laid out, so the label
        // shows the key as it is bound at that moment.
        rows.toggle ("Hold-to-erase: erase on hover (" + settings.getRegistry().getKeyText (ToolActionId::holdErase) + ")", {},
                     settings.holdEraseHover, PrefControl::holdErase,
                     "Holding the eraser key deletes every note the cursor passes over, no click needed. Off: hold the key and "
                     "click or drag to erase.");
        rows.toggle ("Game Controller", {}, settings.gamepadEnabled, PrefControl::gamepad,
                     "Let a connected gamepad move a crosshair and place notes on the roll (standalone). Off while the pad plays "
                     "a hosted generator.");
        rows.caption ("Shortcuts");
        // A selection of -1 matches neither value, so both segments look like plain buttons. Value
        // 1, EDIT KEYS, makes the press open the sheet with its key editor.
        rows.choice ({}, { "VIEW ALL", "EDIT KEYS" }, { 0, 1 }, -1, PrefControl::shortcuts);
    }
    else if (tab == 2)
    {
        rows.caption ("Editing");
        rows.toggle ("Auto-Expand Timeline", {}, settings.autoExpandTimeline, PrefControl::autoExpand,
                     "Automatically resize timeline when notes are placed or deleted.");
        rows.toggle ("Free Transform (Ctrl+T)", {}, settings.freeTransformShortcut, PrefControl::freeTransform,
                     "Open the distort box on a selection: drag nodes, rotate outside a corner, Alt+click a border to add a "
                     "slice. Also in the right-click menu.");
        rows.toggle ("LFO Pull-up Rail", {}, settings.showLfoGenesis, PrefControl::lfoRail,
                     "The amber rail above a selected note or segment: pull it up to make an LFO. Editing an existing LFO is "
                     "unaffected.");
        rows.toggle ("View Before Bar 1", {}, settings.viewBeforeBarOne, PrefControl::viewBeforeBarOne,
                     "Let the view scroll a little before the song starts, so bar 1 can sit mid-screen.");
        rows.gap (9.0f);
        // This setting has three states, so it has no tick box: a bare label, a help text and a
        // choice row together form the entry. Only the drawing is skipped when measuring, not the
        // step down after it.
        if (! measureOnly)
        {
            g.setFont (makeJuraSemiBoldFont (14.0f));
            g.setColour (juce::Colours::white);
            rows.put ("Camera follows Shift / Ctrl + Up/Down transposes",
                      { rows.left(), rows.y, rows.width(), rows.rowLabelHeight() }, juce::Justification::centredLeft);
        }
        rows.y += rows.rowLabelHeight() + s;
        // help() tests for the measuring pass itself, so it is called outside the guard above. It
        // must run in both passes to add its wrapped lines to the height.
        rows.help ("Never: the view stays put.  Leaves view: only when a moved note would go off-screen.  Always: the view "
                   "moves with every step.",
                   rows.left(), rows.width());
        rows.gap (1.0f);
        rows.choice ({}, { "Never", "Leaves view", "Always" }, { 0, 1, 2 }, settings.transposeFollow,
                     PrefControl::transposeFollow, rows.width() / 3.0f, true);
        rows.caption ("Assign Width");
        // The four values are the numbers stored in assignWidthSource. A press saves them through
        // setAssignWidthSource instead of the general set().
        rows.choice ({}, { "Off", "Pressure", "Slide", "Pan" }, { 0, 1, 2, 3 }, settings.assignWidthSource,
                     PrefControl::assignWidth, rows.width() / 4.0f);
    }
    else if (tab == 3)
    {
        rows.caption ("Playback");
        rows.toggle ("Hide Ghosts During Playback", {}, settings.hideGhostsDuringPlayback, PrefControl::hideGhosts,
                     "Hide ghosted notes from view while transport is playing.");
        rows.toggle ("Stopped Playhead Line", {}, settings.showStopLine2, PrefControl::stopLine,
                     "A dashed line stays where playback stopped (in a DAW: where its cursor sits while stopped).");
        rows.toggle ("Playback Start Line", {}, settings.showStartLine, PrefControl::startLine,
                     "A dashed line marks where the last playback started (where Space in a DAW returns to).");
        rows.toggle ("Note strike animation", {}, settings.noteStrikeAnim, PrefControl::noteStrike,
                     "When the playhead hits a note, its name pops up above it and drifts away - easy to follow while "
                     "recording.");
        rows.caption ("Roll & Header");
        rows.toggle ("Chord / Key Readout", {}, settings.showChordReadout, PrefControl::chordReadout,
                     "While notes play or keys are held: the chord and notes, with the likely keys under them.");
        rows.toggle ("Delete Animation", {}, settings.deleteAnimation, PrefControl::deleteAnimation,
                     "A deleted note lifts, flashes and fades out instead of vanishing.");
        rows.toggle ("Header Waveform", {}, settings.headerScopeShown, PrefControl::headerWaveform,
                     "The little output scope in the header, locked to the lowest note. Right-click it for lock, range, gain "
                     "and style.");
        rows.caption ("Pitch labels");
        // fromUTF8 is needed because the escapes are UTF-8 bytes for the cent sign and the middle
        // dot. The space after \xb7 matters too: a hex escape takes in every hex digit that
        // follows, so "\xb75" would be read as one longer escape.
        rows.help (juce::String::fromUTF8 ("Cents: E6 +4st, then -13.69\xc2\xa2 only when a point is off the key (\xc2\xb7 5/4 on a "
                                           "tuning step).  Semitones: G6 +2.5st."),
                   rows.left(), rows.width());
        rows.gap (1.0f);
        // The values run 1, 0 because the setting is a bool that is true for cents, while Cents
        // stands on the left. The press turns value 1 back into true.
        rows.choice ({}, { "Cents", "Semitones" }, { 1, 0 }, settings.pitchLabelsCents ? 1 : 0,
                     PrefControl::pitchLabels, rows.width() / 2.0f);
    }
    else
    {
        rows.caption ("Autosave");
        // The help text names the place copies go to under the current setting. A long folder path
        // can wrap onto more lines, so the height of this page depends on it.
        const juce::String place = settings.autosaveNextToSketch
                                       ? juce::String ("next to the sketch (the Tonquill folder until it has been saved)")
                                       : getAutosavesFolder().getFullPathName();
        rows.toggle ("Autosave", {}, settings.autosaveEnabled, PrefControl::autosave,
                     "A copy on a timer, only when something changed. " + place);
        // A stored interval outside the list, such as 3 minutes, highlights no segment and stays
        // stored until one is pressed.
        rows.choice ("Every", { "1 min", "2 min", "5 min", "10 min" }, { 1, 2, 5, 10 }, settings.autosaveIntervalMin,
                     PrefControl::autosaveEvery);
        rows.choice ("How many to keep, per sketch", { "Keep 5", "Keep 10", "Keep 20" }, { 5, 10, 20 }, settings.autosaveKeep,
                     PrefControl::autosaveKeep);
        rows.choice ("Where", { "Tonquill folder", "Next to the sketch" }, { 0, 1 }, settings.autosaveNextToSketch ? 1 : 0,
                     PrefControl::autosaveWhere);
        // link() leaves rows.y alone, so the next line makes room for it before the footer.
        rows.link ("Open the autosave folder", rows.left(), rows.y, PrefControl::openAutosaveFolder);
        rows.y += rows.helpLineHeight();
    }

    juce::String version = "Tonquill v" + juce::String (kVersionText);
    // With a known build the footer reads like "Tonquill v<version> · VST3"; without one it ends
    // after the version.
    if (const auto word = buildWord (processor); word.isNotEmpty())
        version << juce::String::fromUTF8 ("  \xc2\xb7  ") << word;
    rows.footer (version);
    // Subtracting the start makes this a height instead of a position, so it does not depend on
    // where the page begins.
    return rows.y - contentTop;
}

// Acts on a hit area that drawPreferencePage recorded. The meaning of hit.value depends on the
// control: the value of the pressed segment, the number of a slider, or an unused 0 for toggles
// and links. A new control needs a row there and a case here.
void PianoRollEditor::pressPreferenceRow (const RollPrefHit& hit, const RollPointer& p)
{
    auto& settings = AppSettings::getInstance();
    // Inverts a bool setting through settings.set() and returns it as read back afterwards. The
    // cases below can thus act on the stored state instead of keeping their own idea of it.
    const auto flip = [&settings] (bool AppSettings::*member)
    {
        settings.set (member, ! (settings.*member));
        return settings.*member;
    };
    switch (hit.control)
    {
        // This case returns at once and so skips the repaint at the end, unlike the cases that
        // break.
        case PrefControl::uiScale: setUiScaleFromHelpStrip (hit.value); return;
        case PrefControl::navBar:
            // The editor holds its own copy of the flag. It is updated before the two layout
            // calls, so that they run with the new state.
            navBarVisible = flip (&AppSettings::navBarVisible);
            updateHeaderLayout();
            resized();
            break;
        case PrefControl::statusHints: flip (&AppSettings::showStatusHints); break;
        // Nothing is saved here: the hook switches the window, and the row reads isFullscreen()
        // again when it is next drawn.
        case PrefControl::fullscreen: callHook (onToggleFullscreen); break;
        case PrefControl::softwareRenderer: flip (&AppSettings::useSoftwareRenderer); break;  // one engine here
        case PrefControl::clapNotes:
        {
            const bool on = flip (&AppSettings::clapNoteExpressions);
            // The setting has already been flipped at this point, with or without a processor. The
            // tip appears only if the processor answers true, and its wording follows the new
            // state.
            if (processor != nullptr && processor->setClapNoteExpressions (on))
            {
                if (on)
                    showHeaderTip ("Tonquill's own synth is off",
                                   "The Bitwig device after it plays your notes. Internal Audio: MIDI Settings > MIDI OUT.");
                else
                    showHeaderTip ("Tonquill's own synth is back on", "Internal Audio is on again.");
            }
            break;
        }
        case PrefControl::usageData: sendUsagePingOnce (flip (&AppSettings::usageTelemetryEnabled)); break;
        case PrefControl::privacyLink:
            if (settingsHooks.openWebPage)
                settingsHooks.openWebPage (privacyPage());
            break;
        case PrefControl::rightClickPoints: settings.set (&AppSettings::rightClickPointsMode, hit.value); break;
        case PrefControl::rightClickNotes: settings.set (&AppSettings::rightClickMode, hit.value); break;
        case PrefControl::speedSlider:
        {
            // The rectangle is the one the last layout pass stored, so the press is measured
            // against the slider as shown. With a track at x = 100 and 200 wide, a press at 150
            // gives 0.25. The hit area is wider than the track, so a press at its very edge can
            // give a fraction slightly below 0 or above 1. The max() prevents a division by zero.
            const auto& track = settingsModals.prefs.speedTracks[static_cast<size_t> (hit.value)];
            hover.regions.heldPreferencesSlider = hit.value;
            setInputSpeedFromSlider (hit.value, (p.position.x - track.getX()) / std::max (1.0f, track.getWidth()));
            panelSliders.settingsSliderChanged = true;
            break;
        }
        case PrefControl::holdErase: flip (&AppSettings::holdEraseHover); break;
        case PrefControl::gamepad:
        {
            // The hook is optional, but the setting changes either way. When switching off, the
            // hook is called first and the gamepad state is then replaced by a fresh one, so
            // nothing from the last use carries over.
            const bool on = flip (&AppSettings::gamepadEnabled);
            if (settingsHooks.setGamepadRunning)
                settingsHooks.setGamepadRunning (on);
            if (! on)
                gamepad = {};
            break;
        }
        // The shortcut sheet takes the place of this modal, so Preferences closes first. Search
        // text, status, key capture and scroll position are all reset so that the sheet opens at
        // its top, without a filter.
        case PrefControl::shortcuts:
            closePreferences();
            shortcutSheet.searchText.clear();
            shortcutSheet.statusText = {};
            shortcutSheet.keyEditorOpen = hit.value == 1;
            shortcutSheet.captureActive = false;
            shortcutScrollbar.offset = 0.0f;
            shortcutOverlayOpen = true;
            break;
        case PrefControl::autoExpand:
            // Switching the option off puts the timeline back to 64 beats; switching it on leaves
            // the length as it is.
            if (! flip (&AppSettings::autoExpandTimeline))
                timelineBeats = 64;
            break;
        case PrefControl::freeTransform: flip (&AppSettings::freeTransformShortcut); break;
        case PrefControl::lfoRail: flip (&AppSettings::showLfoGenesis); break;
        case PrefControl::viewBeforeBarOne:
            // Once the space before bar 1 is disallowed, a view already there has to move: a start
            // of -2.5 becomes 0, while 12 stays 12.
            if (! flip (&AppSettings::viewBeforeBarOne))
                viewStartBeat = std::max (0.0f, viewStartBeat);
            break;
        case PrefControl::transposeFollow: settings.set (&AppSettings::transposeFollow, hit.value); break;
        case PrefControl::assignWidth: settings.setAssignWidthSource (hit.value); break;
        case PrefControl::hideGhosts: flip (&AppSettings::hideGhostsDuringPlayback); break;
        case PrefControl::stopLine: flip (&AppSettings::showStopLine2); break;
        case PrefControl::startLine: flip (&AppSettings::showStartLine); break;
        case PrefControl::noteStrike: flip (&AppSettings::noteStrikeAnim); break;
        case PrefControl::chordReadout: flip (&AppSettings::showChordReadout); break;
        case PrefControl::deleteAnimation:
            if (! flip (&AppSettings::deleteAnimation))
                clearNoteStrikes();
            break;
        case PrefControl::headerWaveform:
            flip (&AppSettings::headerScopeShown);
            // Called after the flip, so whoever handles the hook finds the new value in the
            // settings.
            callHook (settingsHooks.headerScopeChanged);
            break;
        case PrefControl::pitchLabels: settings.set (&AppSettings::pitchLabelsCents, hit.value == 1); break;
        case PrefControl::autosave: flip (&AppSettings::autosaveEnabled); break;
        case PrefControl::autosaveEvery: settings.set (&AppSettings::autosaveIntervalMin, hit.value); break;
        case PrefControl::autosaveKeep: settings.set (&AppSettings::autosaveKeep, hit.value); break;
        case PrefControl::autosaveWhere: settings.set (&AppSettings::autosaveNextToSketch, hit.value == 1); break;
        case PrefControl::openAutosaveFolder:
        {
            const auto folder = getAutosavesFolder();
            // The folder may not exist before the first autosave, so it is created first;
            // createDirectory also reports success for one that is already there. If it cannot be
            // made, nothing is opened.
            if (folder.createDirectory().wasOk() && settingsHooks.openFolder)
                settingsHooks.openFolder (folder);
            break;
        }
    }
    // The rows keep no state of their own, so a repaint is what makes the page show the changed
    // setting.
    repaint();
}

} // namespace tq
