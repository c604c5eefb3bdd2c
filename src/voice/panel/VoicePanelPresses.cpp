// Presses on what the tab pages draw: trigger pad tiles and take tiles (TRIG), calibration cards,
// steps and vowel holds (CAL), the capture boxes (OUT), the key chips (TUNE) and the route rows
// (ROUTES), and the GUARD knob's right-click menu.

#include "voice/panel/VoiceSettingsComponent.h"

#include "processor/core/TonquillAudioProcessor.h"
#include "ui/WindowMenuOptions.h"

namespace tq
{
namespace
{
// Right and bottom edges are exclusive, so of two areas that touch only one takes the press.
bool inside (juce::Rectangle<int> r, juce::Point<int> p) { return r.getWidth() > 0 && r.getHeight() > 0 && r.contains (p); }
int calStepCount (int card) { return card == 0 ? 3 : (card == 1 ? 2 : 1); }
} // namespace

// The stage picks which group of areas is tested, and the first one holding the point wins. True
// means the press was used up, even when nothing changed, as with a key chip that has no root.
bool VoiceSettingsComponent::pressPageChecks (const juce::MouseEvent& e, juce::Point<int> p, int stage)
{
    auto& L = layoutState;
    auto& state = host.getVoicePanelState();
    const auto call = [] (const std::function<void()>& fn) {
        if (fn)
            fn();
    };

    if (stage == 0 && currentTab == tabTrig && recordingCard < 0)
    {
        // Read before the push_back calls, so n is both the old count and the new pad's index.
        // With 3 pads, tiles 0 to 2 select, tile 3 adds a pad and tile 4 adds the Reject pad. The
        // count is tested before each lookup, so the index stays at 7 or below.
        const int n = static_cast<int> (triggers.size());
        const bool hasReject = std::any_of (triggers.begin(), triggers.end(),
                                            [] (const PercussiveTrigger& t) { return t.type == PercussiveTrigger::reject; });
        if (n < 8 && inside (L.trigPadAreas[static_cast<size_t> (n)], p))
        {
            PercussiveTrigger pad;
            pad.name = "Trigger " + juce::String (n + 1);
            pad.note = 38;
            triggers.push_back (pad);
            selectedTrigger = n;
            call (pageHooks.refreshTriggerSampleButton);
            resized();
            repaint();
            return true;
        }
        if (! hasReject && n + 1 < 8 && inside (L.trigPadAreas[static_cast<size_t> (n + 1)], p))
        {
            PercussiveTrigger pad;
            pad.name = "Reject";
            pad.type = PercussiveTrigger::reject;
            pad.vel = false;
            triggers.push_back (pad);
            selectedTrigger = n;
            call (pageHooks.refreshTriggerSampleButton);
            call (pageHooks.rebuildTriggerBank);
            resized();
            repaint();
            host.showHeaderTip ("Reject pad added", "Teach it 12 takes of your NOISES - typing, breathing, clicks. When it "
                                                    "matches one live, the system stays silent.");
            return true;
        }
        for (int k = 0; k < juce::jmin (n, 8); ++k)
            if (inside (L.trigPadAreas[static_cast<size_t> (k)], p))
            {
                selectedTrigger = k;
                call (pageHooks.refreshTriggerSampleButton);
                repaint();
                return true;
            }
    }

    if (stage == 0 && currentTab == tabCal)
    {
        const int open = currentCalCard;
        if (open == 2)
            for (int i = 0; i < 10; ++i)
            {
                const auto hold = vowelHoldAreas[static_cast<size_t> (i)];
                // The margin is added only to a hold that has a size, because an expanded empty
                // rectangle would start to catch presses. Where two margins overlap, the lower
                // index wins.
                if (hold.isEmpty() || ! hold.expanded (sc (4.0f)).contains (p))
                    continue;
                selectedVowelHold = i;
                vowelSettleTicks = 0;
                calStatusText = pageHooks.describeVowelPoint ? pageHooks.describeVowelPoint (i) : juce::String();
                // While a vowel capture is active the toggle is left alone, so the press only
                // moves the selection to another hold and restarts its settle count.
                if (! vowelCaptureActive && pageHooks.toggleCalibrationStep)
                    pageHooks.toggleCalibrationStep (2, 0);
                repaint();
                return true;
            }
        if (open >= 0 && recordingCard < 0)
        {
            const int current = display.calCardStep[static_cast<size_t> (open)];
            for (int j = 0; j < juce::jmin (6, calStepCount (open)); ++j)
                if (j != current && inside (L.calStepRowAreas[static_cast<size_t> (j)], p))
                {
                    display.calCardStep[static_cast<size_t> (open)] = j;
                    call (pageHooks.refreshCalibrationStepButtons);
                    resized();
                    return true;
                }
        }
        for (int i = 0; i < 3; ++i)
        {
            const auto si = static_cast<size_t> (i);
            // A closed card opens from anywhere in its area, but the open one closes only from its
            // header, so a press on its body cannot fold it. Closing also waits until
            // recordingCard is below 0.
            const bool opens = i != open && inside (L.calCardAreas[si], p);
            const bool closes = i == open && inside (L.calCardHeaderAreas[si], p) && recordingCard < 0;
            if (! opens && ! closes)
                continue;
            currentCalCard = opens ? i : -1;
            L.fitTab = -1;
            setVoiceTab (currentTab);
            return true;
        }
    }

    if (stage == 1 && currentTab == tabOut)
        for (size_t j = 0; j < L.outputBoxAreas.size(); ++j)
            if (inside (L.outputBoxAreas[j], p))
            {
                // off -> monitor only -> record only -> both -> off
                auto& mon = state.monitorChoices[j];
                auto& rec = state.recordChoices[j];
                // The two choices form a two-bit counter, monitor as 1 and record as 2. Record
                // only is 2 and steps to 3, both; from there 4 % 4 gives 0, off. Since mon and rec
                // are references, the new values land in the panel state before
                // applyMonitorToggles runs.
                const int code = (mon ? 1 : 0) + (rec ? 2 : 0);
                const int next = (code + 1) % 4;
                mon = (next & 1) != 0;
                rec = (next & 2) != 0;
                if (j == CaptureNotes)
                    state.notesOverdub = ! rec;
                applyMonitorToggles();
                repaint();
                return true;
            }

    if (stage == 1 && currentTab == tabTune && ! keyListening)
        for (int j = 0; j < keyDetect.keyCandidateCount; ++j)
            if (inside (L.detectedKeyChips[static_cast<size_t> (j)], p))
            {
                const auto& c = keyDetect.keyCandidates[static_cast<size_t> (j)];
                if (c.root < 0)
                    return true;
                // Box ids start at 1 because JUCE keeps 0 for no selection, so root 9 selects id
                // 10. The synchronous notification lets the boxes' listeners run before the tip
                // appears.
                tune.keyRootBox.setSelectedId (c.root + 1, juce::sendNotificationSync);
                tune.keyScaleBox.setSelectedId (c.scaleId, juce::sendNotificationSync);
                host.showHeaderTip ("Key set", keyCandidateName (j) + " - auto-tune targets follow it now.");
                return true;
            }

    if (stage == 1 && currentTab == tabTrig && pageHooks.takeTileAt)
    {
        const int take = pageHooks.takeTileAt (p);
        const int pad = getSelectedTrigger();
        if (take >= 0 && take < 12 && pad >= 0)
        {
            // A popup-menu click plays the take and does not arm a capture. It is used up even
            // when the take is empty, so it cannot fall through to the redo below.
            if (e.mods.isPopupMenu())
            {
                const auto* audio = pageHooks.takeAudio ? pageHooks.takeAudio (pad, take) : nullptr;
                if (audio != nullptr && audio->getNumSamples() > 0)
                    auditionTriggerTake (*audio);
                return true;
            }
            redoTakeIndex = take;
            // With a capture already armed, a press only moves redoTakeIndex to another tile.
            // captureTurnedInputOn is set only when this press switched the tracker on, so an
            // input that was already running is not marked.
            if (! captureArmed)
            {
                captureArmed = true;
                if (! host.isVoiceTrackerActive())
                {
                    host.setVoiceTrackerActive (true);
                    captureTurnedInputOn = true;
                }
            }
            call (pageHooks.refreshCaptureButton);
            host.showHeaderTip ("Redo take " + juce::String (take + 1), "Play the sound once - it replaces just that take.");
            return true;
        }
    }

    if (stage == 2 && currentTab == tabRoutes)
    {
        const auto& order = state.routeSlots;
        for (int j = 0; j < juce::jmin (11, static_cast<int> (order.size())); ++j)
        {
            const auto sj = static_cast<size_t> (j);
            const int r = order[sj];
            // Grip and flip are tested before the row they sit on, which would otherwise take
            // their presses. An empty grip expanded by 4 would become an 8 by 8 target, hence the
            // isEmpty test.
            if (inside (L.routeGripAreas[sj].expanded (4), p) && ! L.routeGripAreas[sj].isEmpty())
            {
                if (pageHooks.showRouteMenu)
                    pageHooks.showRouteMenu (j);
                return true;
            }
            // Areas are indexed by row j, but the invert flag by route kind r: row 0 may hold kind
            // 7. The range test keeps a kind outside the table from being used as an index.
            if (inside (L.routeFlipAreas[sj].expanded (3), p) && ! L.routeFlipAreas[sj].isEmpty() && r >= 0 && r < numRouteKinds)
            {
                auto& flip = host.getVoiceTracker().routeInvert[static_cast<size_t> (r)];
                flip.store (! flip.load());
                repaint (L.routeRowAreas[sj]);
                return true;
            }
            if (inside (L.routeRowAreas[sj], p))
            {
                if (r != selectedRoute)
                {
                    selectedRoute = r;
                    updateRouteDetailVisibility();
                }
                return true;
            }
        }
    }
    return false;
}

// A take heard through the audition slot (8) of the processor's trigger pads.
void VoiceSettingsComponent::auditionTriggerTake (const juce::AudioBuffer<float>& audio)
{
    auto* processor = host.getVoiceProcessor();
    if (processor == nullptr)
        return;
    auto& pads = processor->block.pads;
    {
        // The lock covers only the copy and is released before the hit is posted, so the slot
        // holds the whole take when it is asked to play. The slot keeps its own samples, so the
        // take can be replaced later.
        const juce::SpinLock::ScopedLockType lock (pads.lock);
        pads.samples[static_cast<size_t> (TriggerPads::kNumPads - 1)].makeCopyOf (audio);
    }
    // The audio thread starts slot 8 at gain 0.9, cutting what still plays on it.
    pads.pendingHit.store (TriggerPads::kNumPads - 1);
}

void VoiceSettingsComponent::showGuardMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    menu.addItem (1, "Set from your two fastest hits...");
    // The menu answers after this method has returned, when the panel may already be deleted; the
    // safe pointer is then null and the choice is dropped. Closing the menu without a choice gives
    // 0, not 1.
    juce::Component::SafePointer<VoiceSettingsComponent> safe (this);
    showWindowMenu (menu, juce::PopupMenu::Options().withTargetComponent (&trig.guardKnob), [safe] (int result) {
        if (safe == nullptr || result != 1)
            return;
        auto& tracker = safe->host.getVoiceTracker();
        // The old result is cleared before arming. In the other order, a value measured straight
        // after arming could be overwritten with -1.
        tracker.guardMeasureMs.store (-1.0f);
        tracker.guardMeasureArmed.store (1);
        safe->host.showHeaderTip ("GUARD: play it", "Hit this pad TWICE, as fast as you would ever play.");
    });
}

} // namespace tq
