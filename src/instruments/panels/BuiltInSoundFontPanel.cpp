/*
 * Paints the SoundFont editor and turns mouse, drop and menu input into calls on the attached
 * player. Painting is also the layout step: paint() stores the rectangles in areas and knobHits,
 * and the mouse handlers test the pointer against what the last paint left there, after converting
 * it with the same view. A press on a knob or the smoothness track sets activeControl, drags act
 * on it until the button is released, and a repaint reads the result back from the player. Loading
 * from the chooser and from a drop both end in loadSoundFontFile().
 */
#include "instruments/panels/BuiltInSoundFontPanel.h"

#include "instruments/panels/PanelDisplay.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "ui/TextWrap.h"
#include "ui/WindowMenuOptions.h"

namespace tq
{

namespace
{
juce::Font font(juce::Font (*factory)(float), float size) { return makeScaledPanelFont(factory(size)); }
constexpr juce::uint32 bendBlue = 0xff38bdf8, pitchViolet = 0xffa78bfa;
}  // namespace

// The default launcher shows the menu in the window with this panel as its target. It takes the
// callback separately from the menu, so a replacement can call it directly with a result number.
BuiltInSoundFontPanel::BuiltInSoundFontPanel()
{
    setWantsKeyboardFocus(true);
    menuLauncher = [this](juce::PopupMenu menu, std::function<void(int)> done) {
        showWindowMenu(menu, juce::PopupMenu::Options().withTargetComponent(this), std::move(done));
    };
}

// Stops the ticks before the members that timerCallback() uses are destroyed; the Timer base would
// stop them only after that.
BuiltInSoundFontPanel::~BuiltInSoundFontPanel() { stopTimer(); }

// Accepts null, which detaches the player. The pointer is stored before showingTimer.update()
// because the condition given to that timer reads player.
void BuiltInSoundFontPanel::setPlayer(SoundFontPlayer* p)
{
    player = p;
    showingTimer.update();
    repaint();
}

void BuiltInSoundFontPanel::drawPillButton(juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text,
                                           juce::Colour colour, bool lit)
{
    if (lit)
    {
        // The uint8 cast selects the withAlpha() overload that takes 0 to 255 instead of a float
        // from 0 to 1; 0x33 is 51 of 255, a fill of 20 % opacity.
        g.setColour(colour.withAlpha(juce::uint8(0x33)));
        g.fillRoundedRectangle(r, 4.0f);
    }
    g.setColour(colour.withAlpha(juce::uint8(0x99)));
    g.drawRoundedRectangle(r, 4.0f, 1.0f);
    g.setColour(colour);
    g.setFont(font(makeJuraSemiBoldFont, 10.0f));
    g.drawText(text, r.toNearestInt(), juce::Justification::centred, true);
}

void BuiltInSoundFontPanel::drawSectionHeader(juce::Graphics& g, float x, float y, const juce::String& text,
                                              juce::Colour colour, float width)
{
    g.setColour(colour);
    g.fillRoundedRectangle(x, y + 2, 3, 10, 1.5f);
    const auto f = font(makeSairaSemiBoldFont, 10.5f);
    g.setColour(juce::Colour(0xffa8b8ce));
    g.setFont(f);
    g.drawText(text, juce::Rectangle<int>(int(x) + 10, int(y), 160, 14), juce::Justification::centredLeft, true);
    g.setColour(juce::Colour(0x14ffffff));
    // The text starts at x + 10, so the rule begins 6 units after its measured end and runs to the
    // right edge of the section at x + width.
    g.drawLine(x + f.getStringWidthFloat(text) + 16, y + 7, x + width, y + 7, 1.0f);
}

void BuiltInSoundFontPanel::drawKnob(juce::Graphics& g, float cx, float y, const juce::String& label,
                                     const juce::String& value, float v, juce::Colour colour, int id)
{
    const float cy = y + 22;
    // The activeControl test keeps a knob highlighted while it is dragged, even when the pointer
    // has left its circle.
    const bool hot = hoverPoint.getDistanceFrom({ cx, cy }) < 22.0f || activeControl == id;
    drawCompactKnob(g, cx, cy, label, value, v, colour, hot, { int(cx - 44), int(cy + 24), 88, 12 },
                    juce::Colour(0xff8fa0b5));
    // Each paint appends its three knobs and the loop drops the oldest entries, so after a paint
    // the array holds just the hits of that paint. A fourth knob would need the limit of 3 raised,
    // or the first one would stop reacting.
    knobHits.add({ cx - 24, cy - 24, 48, 48, id });
    while (knobHits.size() > 3)
        knobHits.remove(0);
}

// Maps a player setting to the knob position 0 to 1, the inverse of the formulas in mouseDrag();
// change both together. Level spans -36 to +12 dB, so 0 dB gives 36 / 48 = 0.75; the bend range
// spans 1 to 96 semitones, so 48 gives 47 / 95, about 0.49. The player must not be null.
float BuiltInSoundFontPanel::knobValue(int id) const
{
    switch (id)
    {
        case 1: return (player->getLevel() + 36.0f) / 48.0f;
        case 2: return player->getPressureToVolume();
        case 3: return float((player->getBendRange() - 1.0) / 95.0);
        default: return 0.0f;
    }
}

void BuiltInSoundFontPanel::paint(juce::Graphics& g)
{
    if (getWidth() < 100)
        return;
    // Filled before the transform is added, in component pixels, so the background also covers any
    // margin that the scaled design canvas leaves free.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff0c1120), 0, 0, juce::Colour(0xff090d18), 0,
                                           float(getHeight()), false));
    g.fillAll();
    // From the next line on all coordinates are design units. The mouse handlers convert through
    // this same view, so their hit tests match what was fitted here.
    view.fit(getWidth(), getHeight(), 960.0f, 600.0f);
    g.addTransform(view.transform());
    if (player == nullptr)
        return;
    const auto& theme = getTheme();
    const auto accent = theme.getAccentColour();
    const bool loaded = player->isFontLoaded();
    const auto* engine = player->getFont();

    areas[loadButton] = { 12, 9, 55, 24 };
    drawPillButton(g, areas[loadButton], "LOAD", accent, true);
    g.setFont(font(makeJuraMediumFont, 12.0f));
    g.setColour(loaded ? theme.getTextColour() : theme.getSecondaryTextColour());
    g.drawText(loaded ? player->getFontName() : juce::String("No SoundFont loaded"),
               juce::Rectangle<float>(77, 5, 557, 32), juce::Justification::centredLeft, true);
    // The strip receives a pointer to the first of three neighbouring entries, tab0 to tab2, which
    // must therefore stay adjacent and in this order in the Area enum.
    drawTabStrip(g, 644, 9, 2, font(makeSairaSemiBoldFont, 11.0f), &areas[tab0]);
    areas[settingsButton] = { 922, 10, 22, 22 };
    drawPanelSettingsButton(g, areas[settingsButton], areas[settingsButton].contains(hoverPoint));

    drawSectionHeader(g, 10, 46, "PRESETS", accent, 560);
    const juce::Rectangle<float> list(10, 64, 560, 524);
    areas[presetList] = list;
    g.setColour(juce::Colour(0xff0a0f1a));
    g.fillRoundedRectangle(list, 6.0f);
    g.setColour(fileDragHover ? accent : juce::Colour(0xff27324a));
    g.drawRoundedRectangle(list, 6.0f, fileDragHover ? 2.0f : 1.0f);
    // mouseDown() divides by rowHeight to find the clicked row, so it has to equal the 22 units
    // used to draw the rows below. 524 / 22 is 23.8, which gives 23 whole rows.
    rowHeight = 22;
    visibleRows = std::max(1, int(524 / 22));
    const int n = loaded ? player->getPresetCount() : 0;
    if (n >= 1)
    {
        // The preset count can shrink between paints, for example after an unload or a change of
        // player, so the scroll position is clamped again here. With 100 presets and 23 rows it
        // may run from 0 to 77; with 10 presets it is 0.
        listScroll = juce::jlimit(0, std::max(0, n - visibleRows), listScroll);
        // Limits the clip region to the block of the list; the scroll bar and the right-hand
        // column are drawn after it has been restored.
        juce::Graphics::ScopedSaveState clip(g);
        g.reduceClipRegion(list.toNearestInt());
        g.setFont(font(makeJuraMediumFont, 11.5f));
        const int own = engine != nullptr ? int(engine->presets.size()) : 0;
        for (int row = 0; row < visibleRows; ++row)
        {
            const int i = row + listScroll;
            if (i >= n)
                break;
            const float y = 65 + 22.0f * float(row);
            const bool current = i == player->getPresetIndex();
            const bool hovered = juce::Rectangle<float>(11, y, 558, 22).contains(hoverPoint);
            juce::Colour numberColour(0xff5b6c84);
            if (current || hovered)
            {
                g.setColour(current ? accent.withAlpha(juce::uint8(46)) : juce::Colour(0x10ffffff));
                g.fillRoundedRectangle(12, y + 1, 556, 20, 4.0f);
                if (current)
                    numberColour = accent;
            }
            g.setColour(numberColour);
            // The number is the index in the list, padded to three digits: 7 is shown as 007.
            g.drawText(juce::String(i).paddedLeft('0', 3), juce::Rectangle<float>(21, y, 548, 22),
                       juce::Justification::centredLeft, true);
            g.setColour(current ? juce::Colours::white : juce::Colour(0xffcbd5e1));
            // The row count comes from the player but the names from the font itself, so an index
            // beyond the font's own presets gets an empty name instead of an out-of-range read. At
            // most 20 characters are taken, the length of the preset name field in the SF2 format.
            const juce::String name = i < own ? juce::String(engine->presets[size_t(i)].name, 20) : juce::String();
            g.drawText(name, juce::Rectangle<float>(59, y, 510, 22), juce::Justification::centredLeft, true);
        }
    }
    if (n > visibleRows)
    {
        // The thumb length is the visible share of the 516 unit track, but at least 18 units so
        // that it can still be seen in long lists. With 100 presets it is 23 * 516 / 100 = 118.7
        // units; at the last scroll position, 77, its top is 465.3 and its bottom 584, the end of
        // the track. The condition above keeps the divisor n - visibleRows positive.
        const float t = std::max(float(visibleRows) * 516.0f / float(n), 18.0f);
        const float top = 68 + (516 - t) * float(listScroll) / float(n - visibleRows);
        g.setColour(juce::Colour(0x30ffffff));
        g.fillRoundedRectangle(563, top, 4, t, 2.0f);
    }
    // Covers both no loaded font and a loaded font without presets, since n is below 1 in either
    // case.
    if (n < 1)
    {
        g.setFont(font(makeJuraMediumFont, 13.0f));
        g.setColour(theme.getSecondaryTextColour());
        g.drawText(fileDragHover ? "Drop the .sf2 here" : "Drag & drop a .sf2 here, or click LOAD", list,
                   juce::Justification::centred, true);
    }

    drawSectionHeader(g, 586, 46, "SOUND", accent, 364);
    drawKnob(g, 626, 80, "LEVEL", juce::String(player->getLevel(), 1) + " dB", (player->getLevel() + 36.0f) / 48.0f,
             accent, 1);
    drawKnob(g, 714, 80, "PRESS>VOL", juce::String(juce::roundToInt(player->getPressureToVolume() * 100.0f)) + "%",
             player->getPressureToVolume(), juce::Colour(0xfff97316), 2);
    const bool autoBend = player->getBendAuto();
    // In automatic mode the knob is given -1, a value outside 0 to 1, in place of a position.
    drawKnob(g, 802, 80, "BEND", autoBend ? juce::String("AUTO") : juce::String(int(player->getBendRange())) + " st",
             autoBend ? -1.0f : float((player->getBendRange() - 1.0) / 95.0), juce::Colour(bendBlue), 3);
    areas[autoPill] = { 776, 138, 52, 16 };
    drawPillButton(g, areas[autoPill], autoBend ? "AUTO" : "MANUAL", juce::Colour(bendBlue), autoBend);

    drawSectionHeader(g, 586, 172, "PITCH", accent, 364);
    const bool crossfadeMode = player->getPitch() == 1;
    areas[resamplePill] = { 586, 192, 88, 22 };
    areas[crossfadePill] = { 680, 192, 88, 22 };
    drawPillButton(g, areas[resamplePill], "RESAMPLE", juce::Colour(pitchViolet), ! crossfadeMode);
    drawPillButton(g, areas[crossfadePill], "CROSSFADE", juce::Colour(pitchViolet), crossfadeMode);
    const juce::Colour hint(0xff7c8aa0);
    g.setFont(font(makeJuraMediumFont, 10.5f));
    if (crossfadeMode)
    {
        g.setColour(juce::Colour(0xff8fa0b5));
        g.drawText("SMOOTHNESS", juce::Rectangle<float>(586, 222, 80, 16), juce::Justification::centredLeft, true);
        // The smoothness track maps 50 to 300 ms onto 224 units: 175 ms gives f = 0.5 and a thumb
        // centred at x = 782. setCrossfadeFromX() does the reverse and needs the same 50 and 250.
        areas[crossfadeTrack] = { 670, 227, 224, 6 };
        g.setColour(juce::Colour(0xff10151f));
        g.fillRoundedRectangle(areas[crossfadeTrack], 3.0f);
        const float f = juce::jlimit(0.0f, 1.0f, (player->getCrossfadeMs() - 50.0f) / 250.0f);
        g.setColour(juce::Colour(0xd9a78bfa));
        g.fillRoundedRectangle(670, 227, f * 224, 6, 3.0f);
        g.setColour(juce::Colours::white);
        g.fillEllipse(670 + f * 224 - 6, 224, 12, 12);
        g.setColour(juce::Colour(pitchViolet));
        g.drawText(juce::String(juce::roundToInt(player->getCrossfadeMs())) + " ms",
                   juce::Rectangle<float>(902, 222, 48, 16), juce::Justification::centredLeft, true);
        g.setColour(hint);
        g.drawText("Blends to the nearest recording as it bends - less chipmunk", juce::Rectangle<float>(586, 242, 364, 14),
                   juce::Justification::centredLeft, true);
    }
    else
    {
        // An empty rectangle switches the track off for the mouse as well: mouseDown() and
        // setCrossfadeFromX() both check for it, so the place where it was drawn does not react in
        // resample mode.
        areas[crossfadeTrack] = {};
        g.setColour(hint);
        g.drawText("One recording speeds up and slows down with the bend -", juce::Rectangle<float>(586, 222, 364, 14),
                   juce::Justification::centredLeft, true);
        g.drawText("the classic sampler sound", juce::Rectangle<float>(586, 237, 364, 14), juce::Justification::centredLeft,
                   true);
    }

    drawSectionHeader(g, 586, 268, "BENDS", accent, 364);
    // The order is that of the player's bends modes 0, 1 and 2 and of smoothPill, glissandoPill
    // and frettedPill in the Area enum, because k indexes all three.
    static const char* const bendNames[] = { "SMOOTH", "GLISSANDO", "FRETTED" };
    const int mode = player->getBendsMode();
    for (int k = 0; k < 3; ++k)
    {
        const juce::Rectangle<float> r(586.0f + 94.0f * float(k), 288, 88, 22);
        areas[smoothPill + k] = r;
        if (k == mode)
        {
            g.setColour(juce::Colour(0x3338bdf8));
            g.fillRoundedRectangle(r, 4.0f);
        }
        g.setColour(juce::Colour(0x9938bdf8));
        g.drawRoundedRectangle(r, 4.0f, 1.0f);
        g.setColour(juce::Colour(bendBlue));
        g.setFont(font(makeJuraSemiBoldFont, 10.0f));
        g.drawText(bendNames[k], r, juce::Justification::centred, true);
    }
    g.setFont(font(makeJuraMediumFont, 10.5f));
    g.setColour(hint);
    auto line = [&](const juce::String& t, float y) {
        g.drawText(t, juce::Rectangle<float>(586, y, 364, 14), juce::Justification::centredLeft, true);
    };
    line(mode == 1   ? "Steps by semitone and re-strikes each key with its own sample"
         : mode == 2 ? "Steps by semitone under one attack - a slide over frets"
                     : "Follows the bend smoothly",
         318);
    line(".sf2 SoundFont 2 - presets carry their own envelopes, LFOs and filter", 348);
    line("MPE: every note keeps its own bend and pressure (14 voices + preview)", 363);
    line("Bend AUTO = Tonquill's MPE range (" + juce::String(int(player->getBendRangeInUse())) + " st now)", 378);
    // The error text starts directly under the fixed lines, or one line of 15 units lower when the
    // statistics line of a loaded font takes that place.
    float errorY = 393;
    if (loaded)
    {
        const int voices = engine != nullptr ? engine->publishedVoiceCount() : 0;
        line(juce::String(n) + " presets  |  " + juce::String(voices) + " voices sounding  |  max 256", 393);
        errorY = 408;
    }
    if (errorText.isNotEmpty())
    {
        // The whole reason, on as many lines as it takes (the column has room for a dozen).
        g.setColour(juce::Colour(0xfff59e0b));
        for (const auto& part : wrapTextToWidth(errorText, g.getCurrentFont(), 364.0f))
        {
            line(part, errorY);
            errorY += 15;
        }
    }
}

void BuiltInSoundFontPanel::mouseMove(const juce::MouseEvent& e)
{
    hoverPoint = toDesign(e.position);
    repaint();
}

void BuiltInSoundFontPanel::mouseExit(const juce::MouseEvent&)
{
    // No hit area, knob or preset row covers this point, so nothing is drawn as hovered after the
    // pointer has left.
    hoverPoint = { -1.0f, -1.0f };
    repaint();
}

// Tests the areas in a fixed order. The tabs come before the null check so that they work without
// a player; everything after it may use player freely. The flag acted records that a pill took the
// click, which skips the track, the knobs and the list.
void BuiltInSoundFontPanel::mouseDown(const juce::MouseEvent& e)
{
    // JUCE asserts when a component that is not on screen asks for the keyboard focus.
    if (isShowing())
        grabKeyboardFocus();
    const auto p = toDesign(e.position);
    hoverPoint = p;
    if (areas[loadButton].contains(p))
    {
        if (player == nullptr)
            return;
        // launchAsync() returns at once, so the chooser is kept in a member to stay alive until
        // the user has answered. The callback holds a SafePointer instead of this because the
        // panel may be deleted in the meantime.
        fileChooser = std::make_unique<tq::ScaledFileChooser>("Load SoundFont", juce::File(), "*.sf2", true);
        juce::Component::SafePointer<BuiltInSoundFontPanel> self(this);
        fileChooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                 [self](const juce::FileChooser& fc) { handleChosenFile(self, fc.getResult()); });
        return;
    }
    if (areas[tab0].contains(p) || areas[tab1].contains(p))
    {
        if (onSelectInstrument)
            onSelectInstrument(areas[tab0].contains(p) ? 0 : 1);
        return;
    }
    // The third tab is this panel itself, so a click on it is swallowed.
    if (areas[tab2].contains(p) || player == nullptr)
        return;
    if (areas[settingsButton].contains(p))
    {
        juce::PopupMenu menu;
        menu.addItem(1, "Reset controls  (level 0 dB, pressure off, bend Auto, Resample, Smooth)");
        menu.addItem(2, "Unload SoundFont", player->isFontLoaded());
        juce::Component::SafePointer<BuiltInSoundFontPanel> self(this);
        if (menuLauncher)
            menuLauncher(std::move(menu), [self](int result) { handleMenuResult(self, result); });
        return;
    }
    bool acted = true;
    if (areas[autoPill].contains(p))
        player->setBendAuto(! player->getBendAuto());
    else if (areas[resamplePill].contains(p))
        player->setPitch(0);
    else if (areas[crossfadePill].contains(p))
        player->setPitch(1);
    else if (areas[smoothPill].contains(p) || areas[glissandoPill].contains(p) || areas[frettedPill].contains(p))
        player->setBendsMode(areas[smoothPill].contains(p) ? 0 : areas[glissandoPill].contains(p) ? 1 : 2);
    else
        acted = false;
    // The grab area is 8 units wider at each end and 10 units taller above and below than the 6
    // unit track, which also covers the round thumb. Presses beyond the ends are clamped: x = 664
    // sets 50 ms.
    if (! acted && ! areas[crossfadeTrack].isEmpty() && areas[crossfadeTrack].expanded(8, 10).contains(p))
    {
        activeControl = 4;
        setCrossfadeFromX(p.x);
        return;
    }
    if (! acted)
        for (const auto& k : knobHits)
            if (juce::Rectangle<float>(k.x, k.y, k.w, k.h).contains(p))
            {
                // Grabbing the BEND knob leaves AUTO first, before the start value is read, so
                // that the drag works on the manual range.
                if (k.id == 3 && player->getBendAuto())
                    player->setBendAuto(false);
                activeControl = k.id;
                dragStartY = p.y;
                dragStartValue = knobValue(k.id);
                return;
            }
    if (! acted && player->isFontLoaded() && areas[presetList].contains(p))
    {
        // The rows start at y = 65. A click at y = 120 with listScroll 10 gives int(55 / 22) + 10
        // = 12. The range check drops clicks in the empty space under a short list.
        const int index = int((p.y - 65) / rowHeight) + listScroll;
        if (index >= 0 && index < player->getPresetCount())
            player->setPresetIndex(index);
        acted = true;
    }
    if (acted)
        repaint();
}

void BuiltInSoundFontPanel::mouseDrag(const juce::MouseEvent& e)
{
    if (activeControl == 0 || player == nullptr)
        return;
    const auto p = toDesign(e.position);
    if (activeControl == 4)
    {
        setCrossfadeFromX(p.x);
        return;
    }
    // The value is always computed from where the press began, not from the last event, so
    // rounding does not add up. 150 units upwards cover the whole range: from 0 dB (0.75), 30
    // units up give 0.95, which is 9.6 dB.
    const float v = juce::jlimit(0.0f, 1.0f, (dragStartY - p.y) / 150.0f + dragStartValue);
    if (activeControl == 1)
        player->setLevel(v * 48.0f - 36.0f);
    else if (activeControl == 2)
        player->setPressureToVolume(v);
    else if (activeControl == 3)
        player->setBendRange(v * 95.0 + 1.0);
    repaint();
}

void BuiltInSoundFontPanel::mouseUp(const juce::MouseEvent&) { activeControl = 0; }

void BuiltInSoundFontPanel::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (player == nullptr || ! player->isFontLoaded() || ! areas[presetList].contains(toDesign(e.position)))
        return;
    // Only the sign of deltaY is used; each event moves the list by three rows within the same
    // limits that paint() applies.
    listScroll = juce::jlimit(0, std::max(0, player->getPresetCount() - visibleRows),
                              listScroll + (wheel.deltaY > 0 ? -3 : 3));
    repaint();
}

void BuiltInSoundFontPanel::setCrossfadeFromX(float x)
{
    if (player == nullptr || areas[crossfadeTrack].isEmpty())
        return;
    const auto& t = areas[crossfadeTrack];
    const float f = juce::jlimit(0.0f, 1.0f, (x - t.getX()) / std::max(t.getWidth(), 1.0f));
    player->setCrossfadeMs(50.0f + 250.0f * f);
    repaint();
}

namespace
{
bool isSoundFontFile(const juce::String& path) { return hasFileExtension(path, ".sf2"); }
}  // namespace

// The drag is accepted as soon as one matching file is found among those dragged; filesDropped()
// picks its file with the same test.
bool BuiltInSoundFontPanel::isInterestedInFileDrag(const juce::StringArray& files)
{
    return firstFileWhere(files, isSoundFontFile).isNotEmpty();
}

void BuiltInSoundFontPanel::fileDragEnter(const juce::StringArray&, int, int) { setDragHover(true); }

void BuiltInSoundFontPanel::fileDragExit(const juce::StringArray&) { setDragHover(false); }

void BuiltInSoundFontPanel::filesDropped(const juce::StringArray& files, int, int)
{
    fileDragHover = false;
    const auto file = firstFileWhere(files, isSoundFontFile);
    if (file.isNotEmpty())
        loadSoundFontFile(juce::File(file));
    else
        repaint();
}

// On failure the reason is kept in errorText, which paint() shows until a later load succeeds or
// fails with another reason. The list returns to its top in both cases. Does nothing without a
// player.
void BuiltInSoundFontPanel::loadSoundFontFile(const juce::File& file)
{
    if (player == nullptr)
        return;
    juce::String error;
    if (player->loadFile(file.getFullPathName(), error))
        errorText.clear();
    else
        errorText = "Could not load " + file.getFileName() + ": " + error;
    listScroll = 0;
    repaint();
}

// The panel may have been deleted while the chooser was open, which makes the SafePointer null.
// The file is tested too, since a cancelled chooser returns an empty juce::File.
void BuiltInSoundFontPanel::handleChosenFile(juce::Component::SafePointer<BuiltInSoundFontPanel> panel,
                                             const juce::File& file)
{
    if (panel != nullptr && isLoadablePath(file))
        panel->loadSoundFontFile(file);
}

// The result arrives after the menu has closed, so both the panel and its player are checked
// again. A dismissed menu gives 0, which matches neither branch and changes nothing.
void BuiltInSoundFontPanel::handleMenuResult(juce::Component::SafePointer<BuiltInSoundFontPanel> panel, int result)
{
    if (panel == nullptr || panel->player == nullptr)
        return;
    auto& p = *panel->player;
    if (result == 1)
    {
        p.setLevel(0.0f);
        p.setPressureToVolume(0.0f);
        p.setBendAuto(true);
        p.setPitch(0);
        p.setBendsMode(0);
        // 50 ms is the left end of the smoothness track; it is reset too, although the track is
        // hidden once the pitch mode is back at resample.
        p.setCrossfadeMs(50.0f);
    }
    else if (result == 2)
        p.unload();
    panel->repaint();
}

void BuiltInSoundFontPanel::timerCallback()
{
    // Purging comes before the visibility test because it must go on while the panel is hidden.
    // The repaint is what keeps the voice count and other values read from the player up to date.
    if (player != nullptr)
        player->purgeRetired();
    if (isVisible())
        repaint();
    showingTimer.afterTick();
}

}  // namespace tq
