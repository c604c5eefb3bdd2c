/*
 * Moves a sketch's view state to and from one XML root, mostly as flat attributes, with child
 * elements for the lists. Writers and readers are tied together only by the attribute names, so a
 * name or default changed on one side has to be matched on the other. Each reader assigns its
 * plain fields from the attribute or a fallback, so values from an earlier sketch do not linger
 * there; some lists are replaced only when their element exists. The readers fill separate fields
 * and can run in any order, but inside the scale reader and the panel reader the order of the
 * lines matters.
 */
#include "processor/state/SketchViewState.h"

#include <algorithm>
#include <cstdint>

namespace tq
{

namespace
{

// Flags are stored as 1 or 0, which getBoolAttribute reads back as true or false.
void setFlag (juce::XmlElement& e, const char* name, bool value)
{
    e.setAttribute (name, value ? 1 : 0);
}

// Takes a double so that float and double fields share one path; getFloat narrows the value again
// on reading.
void setNumber (juce::XmlElement& e, const char* name, double value)
{
    e.setAttribute (name, value);
}

// Colours go out as signed 32-bit decimals.
void setColour (juce::XmlElement& e, const char* name, Argb value)
{
    // The bit pattern is kept and only read as signed: 0xFFFBBF24 is stored as -278748. An opaque
    // colour has its top bit set and so comes out negative.
    e.setAttribute (name, static_cast<int> (static_cast<std::int32_t> (value)));
}

// Reverses setColour. The fallback takes the same signed route because getIntAttribute works with
// int, and the outer cast restores the bits.
Argb getColour (const juce::XmlElement& e, const char* name, Argb fallback)
{
    return static_cast<Argb> (e.getIntAttribute (name, static_cast<int> (static_cast<std::int32_t> (fallback))));
}

float getFloat (const juce::XmlElement& e, const char* name, float fallback)
{
    return static_cast<float> (e.getDoubleAttribute (name, static_cast<double> (fallback)));
}

// The stored scale index may lie outside the table; lookups clamp it.
std::uint16_t scaleMaskFor (int scaleMode) noexcept
{
    // Keeps the table access in range: -1 uses entry 0, and anything past the end uses the last
    // entry. Only the lookup is clamped; the view state keeps the stored number, so it is written
    // back unchanged.
    const int index = std::clamp (scaleMode, 0, kNumScaleTypes - 1);
    return pitchClassMaskFromFlags (ScaleTable[static_cast<std::size_t> (index)]);
}

// Derives the scale analysis from the root, spelling, mode and highlight fields of the view state.
// All four must be final before the call, and the result goes stale if one of them changes later.
ScaleInfo describeScale (const SketchViewState& v) noexcept
{
    ScaleSettings s;
    s.root = v.scaleRoot;
    s.rootFlat = v.scaleFlats;
    s.mask = scaleMaskFor (v.scaleMode);
    s.enabled = v.scaleHighlight;
    return analyseScale (s);
}

}  // namespace

//==============================================================================
void writeScaleViewAttributes (const SketchViewState& v, int assignWidthSource, juce::XmlElement& root)
{
    // v.scaleInfo is not written, since the reader derives it again from these attributes.
    setFlag (root, "gridTuningOn", v.gridTuningOn);
    root.setAttribute ("gridTuningEdo", v.gridTuningEdo);
    root.setAttribute ("gridTuningRoot", v.gridTuningRoot);
    setFlag (root, "scaleHighlight", v.scaleHighlight);
    root.setAttribute ("scaleRoot", v.scaleRoot);
    root.setAttribute ("scaleMode", v.scaleMode);
    setFlag (root, "scaleFlats", v.scaleFlats);
    setFlag (root, "scaleLock", v.scaleLock);
    setFlag (root, "scaleKeyChosen", v.scaleKeyChosen);
    setFlag (root, "scaleFold", v.scaleFold);
    setFlag (root, "scalePredictor", v.scalePredictor);
    setNumber (root, "viewScrollX", v.viewScrollX);
    setNumber (root, "viewScrollY", v.viewScrollY);
    setNumber (root, "viewZoomX", v.viewZoomX);
    setNumber (root, "viewZoomY", v.viewZoomY);
    setFlag (root, "exprPanelOpen", v.exprPanelOpen);
    setNumber (root, "joinLen", v.joinLen);
    setFlag (root, "joinRand", v.joinRand);
    setNumber (root, "joinRMin", v.joinRMin);
    setNumber (root, "joinRMax", v.joinRMax);
    setNumber (root, "noteWidthFactor", v.noteWidthFactor);
    // This value is not a field of the view state: the caller passes it in here and gets it back
    // as the return value of readScaleViewAttributes.
    root.setAttribute ("assignWidthSrc", assignWidthSource);
    setNumber (root, "pitchPointSize", v.pitchPointSize);
    setColour (root, "playheadColor", v.playheadColor);
    setNumber (root, "playheadOpacity", v.playheadOpacity);
    setNumber (root, "playheadThickness", v.playheadThickness);
    setFlag (root, "spaceBarDAW", v.spaceBarDAW);
}

// Read back by readToolAndPanelAttributes, which covers both this group and the one from
// writePanelAttributes.
void writeToolGridAttributes (const SketchViewState& v, juce::XmlElement& root)
{
    root.setAttribute ("uiTool", v.uiTool);
    setFlag (root, "uiTriplet", v.uiTriplet);
    root.setAttribute ("uiGridFixed", v.uiGridFixed);
    setFlag (root, "uiGridDotted", v.uiGridDotted);
    setFlag (root, "uiGridVis", v.uiGridVis);
    setNumber (root, "uiGridOp", v.uiGridOp);
    setFlag (root, "uiClean", v.uiClean);
}

void writePanelAttributes (const SketchViewState& v, juce::XmlElement& root)
{
    setFlag (root, "uiLinkPanel", v.uiLinkPanel);
    setFlag (root, "uiReveal", v.uiReveal);
    root.setAttribute ("uiFollow", v.uiFollow);
    setNumber (root, "uiMarker", v.uiMarker);
    root.setAttribute ("uiExprH", v.uiExprH);
    if (v.uiExprTab != 0)  // only when set: a sketch left on the first lane reads as before
        root.setAttribute ("uiExprTab", v.uiExprTab);
    // The controller id has a meaning only on tab 4. For other tabs the reader sets it to -1
    // without looking at the attribute, so it is not stored.
    if (v.uiExprTab == 4)
        root.setAttribute ("uiExprCc", v.uiExprCc);
    root.setAttribute ("uiEDO", v.uiEDO);
    root.setAttribute ("uiTab", v.uiTab);
}

// Counterpart of readGeneratorAttributes; each field is written unconditionally, even when it
// equals the reader's default.
void writeGeneratorAttributes (const SketchViewState& v, juce::XmlElement& root)
{
    setNumber (root, "uiRampD", v.uiRampD);
    setNumber (root, "uiRampT", v.uiRampT);
    setFlag (root, "uiRampExt", v.uiRampExt);
    setFlag (root, "uiRampEnd", v.uiRampEnd);
    setNumber (root, "uiStrumAmt", v.uiStrumAmt);
    root.setAttribute ("uiStrumDir", v.uiStrumDir);
    setFlag (root, "uiStrumKeep", v.uiStrumKeep);
    setNumber (root, "uiNoteLen", v.uiNoteLen);
    root.setAttribute ("uiKbOctave", v.uiKbOctave);
}

void writeLookVideoAndCollections (const SketchViewState& v, juce::XmlElement& root)
{
    // An empty list writes no element, and the reader then leaves the designs it already holds
    // untouched.
    if (! v.savedDesigns.empty())
    {
        auto* list = root.createNewChildElement ("SavedDesigns");
        for (const auto& d : v.savedDesigns)
        {
            auto* e = list->createNewChildElement ("Design");
            e->setAttribute ("name", d.name);
            setColour (*e, "colA", d.colourA);
            setColour (*e, "colB", d.colourB);
            setFlag (*e, "grad", d.gradient);
        }
    }

    setFlag (root, "autoColor", v.autoColor);
    setFlag (root, "exprPitchGlobal", v.exprPitchGlobal);
    setNumber (root, "exprPitchMin", v.exprPitchMin);
    setNumber (root, "exprPitchMax", v.exprPitchMax);
    setFlag (root, "exprPitchHz", v.exprPitchHz);

    // The video fields go out only together with a path. Without one, the reader finds none of
    // them and falls back to an empty path, zero anchors and no markers.
    if (v.videoPath.isNotEmpty())
    {
        root.setAttribute ("videoPath", v.videoPath);
        setNumber (root, "videoAnchorBeat", v.videoAnchorBeat);
        setNumber (root, "videoAnchorSec", v.videoAnchorSec);
        setNumber (root, "videoFps", v.videoFps);
        setNumber (root, "videoTimeOffset", v.videoTimeOffset);
        setFlag (root, "videoOnTop", v.videoOnTop);

        // Created even when there are no markers; the reader treats an empty element and a missing
        // one alike.
        auto* markers = root.createNewChildElement ("videoMarkers");
        for (const auto& m : v.videoMarkers)
        {
            auto* e = markers->createNewChildElement ("m");
            setNumber (*e, "t", m.time);
            e->setAttribute ("label", m.label);
        }
    }

    if (! v.savedExprGrads.empty())
    {
        auto* list = root.createNewChildElement ("SavedExprGrads");
        for (const auto& g : v.savedExprGrads)
        {
            auto* e = list->createNewChildElement ("ExprGrad");
            e->setAttribute ("name", g.name);
            for (const auto& s : g.stops)
            {
                auto* stop = e->createNewChildElement ("S");
                setNumber (*stop, "p", s.p);
                // Stops hold their colour as a signed value already, so it is written directly
                // instead of through setColour.
                stop->setAttribute ("c", static_cast<int> (s.c));
            }
        }
    }
}

void writeCustomNoteSettings (const SketchViewState& v, juce::XmlElement& root)
{
    if (v.customNoteSettings.empty())
        return;

    auto* list = root.createNewChildElement ("CustomNoteSettings");
    for (const auto& [note, setting] : v.customNoteSettings)  // std::map: ascending note order
    {
        auto* e = list->createNewChildElement ("CNS");
        // The note number is written even when the entry has neither name nor colour, so the entry
        // itself survives a save and load.
        e->setAttribute ("nn", note);
        if (setting.name.isNotEmpty())
            e->setAttribute ("name", setting.name);
        // "autoCol" carries hasColour. Without it the colour is not stored, and the reader fills
        // in its default while hasColour stays false.
        if (setting.hasColour)
        {
            e->setAttribute ("autoCol", 1);
            setColour (*e, "col", setting.colour);
        }
    }
}

void writeTuneSnapAttributes (const SketchViewState& v, juce::XmlElement& root)
{
    setFlag (root, "tuneSnapOn", v.tuneSnapOn);
    root.setAttribute ("tuneSnapIdx", v.tuneSnapIdx);
    setNumber (root, "tuneSnapHz", v.tuneSnapHz);
    // A negative source means none is set. It is left out, and the reader turns the missing
    // attribute into -1.
    if (v.tuneRootSrc >= 0)
        root.setAttribute ("tuneRootSrc", v.tuneRootSrc);
}

//==============================================================================
int readScaleViewAttributes (const juce::XmlElement& root, SketchViewState& v)
{
    // The root and mode are read first because the fallbacks for the spelling and the chosen key
    // below are worked out from them.
    v.gridTuningOn = root.getBoolAttribute ("gridTuningOn", false);
    v.gridTuningEdo = root.getIntAttribute ("gridTuningEdo", 12);
    v.gridTuningRoot = root.getIntAttribute ("gridTuningRoot", 0);
    v.scaleHighlight = root.getBoolAttribute ("scaleHighlight", false);
    v.scaleRoot = root.getIntAttribute ("scaleRoot", 0);
    v.scaleMode = root.getIntAttribute ("scaleMode", 0);

    // The fallback is computed rather than constant, so presence is tested first. A stored false
    // is kept; only a missing attribute lets the root and scale decide between flats and sharps.
    v.scaleFlats = root.hasAttribute ("scaleFlats")
                       ? root.getBoolAttribute ("scaleFlats")
                       : prefersFlatSpelling (v.scaleRoot, scaleMaskFor (v.scaleMode));
    v.scaleLock = root.getBoolAttribute ("scaleLock", false);
    // Without the attribute, any sign of a scale in use counts as a chosen key: root 7 with mode 0
    // and no highlight gives true, while root 0, mode 0 and no highlight gives false.
    v.scaleKeyChosen = root.hasAttribute ("scaleKeyChosen")
                           ? root.getBoolAttribute ("scaleKeyChosen")
                           : (v.scaleHighlight || v.scaleRoot != 0 || v.scaleMode != 0);
    v.scaleFold = root.getBoolAttribute ("scaleFold", false);
    v.scalePredictor = root.getBoolAttribute ("scalePredictor", false);

    // Has to come after the root, mode, highlight and spelling are settled, as describeScale reads
    // all four from v.
    v.scaleInfo = describeScale (v);

    // From here on values are taken as stored, with no range applied; the fallbacks are what a
    // document without view attributes opens with.
    v.viewScrollX = getFloat (root, "viewScrollX", 0.0f);
    v.viewScrollY = getFloat (root, "viewScrollY", 55.0f);
    v.viewZoomX = getFloat (root, "viewZoomX", 2.0f);
    v.viewZoomY = getFloat (root, "viewZoomY", 5.12f);
    v.exprPanelOpen = root.getBoolAttribute ("exprPanelOpen", false);
    v.joinLen = root.getDoubleAttribute ("joinLen", 0.5);
    v.joinRand = root.getBoolAttribute ("joinRand", false);
    v.joinRMin = root.getDoubleAttribute ("joinRMin", 0.01);
    v.joinRMax = root.getDoubleAttribute ("joinRMax", 1.0);
    v.noteWidthFactor = getFloat (root, "noteWidthFactor", 0.35f);
    // Held in a local because the view state has no field for it; the caller receives it as the
    // result.
    const int assignWidthSource = root.getIntAttribute ("assignWidthSrc", 0);
    v.pitchPointSize = getFloat (root, "pitchPointSize", 10.0f);
    v.playheadColor = getColour (root, "playheadColor", 0xFFFBBF24);
    v.playheadOpacity = getFloat (root, "playheadOpacity", 1.0f);
    v.playheadThickness = getFloat (root, "playheadThickness", 2.0f);
    v.spaceBarDAW = root.getBoolAttribute ("spaceBarDAW", false);
    return assignWidthSource;
}

void readTuneSnapAttributes (const juce::XmlElement& root, SketchViewState& v)
{
    v.tuneSnapOn = root.getBoolAttribute ("tuneSnapOn", false);
    v.tuneSnapIdx = root.getIntAttribute ("tuneSnapIdx", 0);
    v.tuneSnapHz = root.getDoubleAttribute ("tuneSnapHz", 440.0);
    // -1 matches the writer, which leaves this attribute out for negative values.
    v.tuneRootSrc = root.getIntAttribute ("tuneRootSrc", -1);
}

void readLookVideoAndCollections (const juce::XmlElement& root, SketchViewState& v)
{
    // The list is cleared only once the element is found, so a document without it keeps the
    // designs already in v. A present but empty element does empty the list.
    if (const auto* list = root.getChildByName ("SavedDesigns"))
    {
        v.savedDesigns.clear();
        // Each child counts as a design whatever its tag, and a missing attribute gets a default
        // instead of dropping the entry.
        for (const auto* e : list->getChildIterator())
        {
            SavedNoteDesign d;
            d.name = e->getStringAttribute ("name", "Design");
            d.colourA = getColour (*e, "colA", 0xFF22C55E);
            d.colourB = getColour (*e, "colB", 0xFF16A34A);
            d.gradient = e->getBoolAttribute ("grad", false);
            v.savedDesigns.push_back (std::move (d));
        }
    }

    v.autoColor = root.getBoolAttribute ("autoColor", true);
    v.exprPitchGlobal = root.getBoolAttribute ("exprPitchGlobal", false);
    v.exprPitchMin = root.getDoubleAttribute ("exprPitchMin", 0.0);
    v.exprPitchMax = root.getDoubleAttribute ("exprPitchMax", 127.0);
    v.exprPitchHz = root.getBoolAttribute ("exprPitchHz", false);

    // Assigned without checking for presence, so loading a sketch that has no video also clears
    // the one from the sketch before.
    v.videoPath = root.getStringAttribute ("videoPath");
    v.videoAnchorBeat = root.getDoubleAttribute ("videoAnchorBeat", 0.0);
    v.videoAnchorSec = root.getDoubleAttribute ("videoAnchorSec", 0.0);
    v.videoFps = root.getDoubleAttribute ("videoFps", 0.0);
    v.videoTimeOffset = root.getDoubleAttribute ("videoTimeOffset", 0.0);
    v.videoOnTop = root.getBoolAttribute ("videoOnTop", true);
    // Unlike the saved designs, markers are cleared whether or not the element exists; otherwise
    // those of an earlier sketch would stay next to an empty path.
    v.videoMarkers.clear();
    if (const auto* markers = root.getChildByName ("videoMarkers"))
        for (const auto* e : markers->getChildIterator())
            v.videoMarkers.push_back ({ e->getDoubleAttribute ("t", 0.0), e->getStringAttribute ("label") });

    // Same rule as for the saved designs: no element, no change to the list.
    if (const auto* list = root.getChildByName ("SavedExprGrads"))
    {
        v.savedExprGrads.clear();
        for (const auto* e : list->getChildIterator())
        {
            SavedExprGradient g;
            g.name = e->getStringAttribute ("name", "Gradient");
            for (const auto* s : e->getChildIterator())
            {
                GradientStop stop;
                stop.p = getFloat (*s, "p", 0.0f);
                // The colour is read as the signed number the writer stored. The fallback -1 has
                // all bits set, which is 0xFFFFFFFF.
                stop.c = static_cast<std::int32_t> (s->getIntAttribute ("c", -1));
                g.stops.push_back (stop);
            }
            v.savedExprGrads.push_back (std::move (g));
        }
    }

    // Cleared unconditionally, because the writer leaves the element out when there are no
    // settings and its absence must therefore read as none.
    v.customNoteSettings.clear();
    if (const auto* list = root.getChildByName ("CustomNoteSettings"))
    {
        for (const auto* e : list->getChildIterator())
        {
            const int note = e->getIntAttribute ("nn", -1);
            // Only the MIDI note numbers 0 to 127 are accepted. A missing "nn" reads as -1 and is
            // skipped here too.
            if (note < 0 || note > 127)
                continue;
            CustomNoteSetting s;
            s.name = e->getStringAttribute ("name");
            s.hasColour = e->getBoolAttribute ("autoCol", false);
            // Looks for "col" first, then for "colA", and uses the constant if neither is there.
            // The writer puts out only "col".
            s.colour = getColour (*e, "col", getColour (*e, "colA", 0xFF22C55E));
            // Assigns by key, so if a note number occurs twice the later entry replaces the
            // earlier one.
            v.customNoteSettings[note] = std::move (s);
        }
    }
}

void readToolAndPanelAttributes (const juce::XmlElement& root, SketchViewState& v)
{
    v.uiTool = root.getIntAttribute ("uiTool", 0);
    v.uiTriplet = root.getBoolAttribute ("uiTriplet", false);
    v.uiGridFixed = root.getIntAttribute ("uiGridFixed", -1);
    v.uiGridDotted = root.getBoolAttribute ("uiGridDotted", false);
    // Grid visibility defaults to true, so a document without the attribute shows the grid.
    v.uiGridVis = root.getBoolAttribute ("uiGridVis", true);
    v.uiGridOp = getFloat (root, "uiGridOp", 0.5f);
    v.uiClean = root.getBoolAttribute ("uiClean", false);

    v.uiLinkPanel = root.getBoolAttribute ("uiLinkPanel", false);
    v.uiReveal = root.getBoolAttribute ("uiReveal", false);
    v.uiFollow = root.getIntAttribute ("uiFollow", 0);
    v.uiMarker = root.getDoubleAttribute ("uiMarker", 0.0);
    v.uiExprH = root.getIntAttribute ("uiExprH", 150);
    // A controller lane's tab needs its lane's id; any other value is one of the four note lanes.
    const int tab = root.getIntAttribute ("uiExprTab", 0);
    // Must be set before the tab, which is checked against it on the next line.
    v.uiExprCc = tab == 4 ? root.getIntAttribute ("uiExprCc", -1) : -1;
    // Tab 4 without a usable id falls back to lane 0, and other values are clamped: 9 becomes 3
    // and -2 becomes 0. Clamping to 4 instead would open a controller lane that has no id.
    v.uiExprTab = tab == 4 ? (v.uiExprCc >= 0 ? 4 : 0) : std::clamp (tab, 0, 3);
    // Keeps the division count between 1 and 128, so a stored 0 becomes 1 and cannot reach code
    // that divides by it.
    v.uiEDO = std::clamp (root.getIntAttribute ("uiEDO", 12), 1, 128);
    v.uiTab = std::clamp (root.getIntAttribute ("uiTab", 0), 0, 1);
}

// Restores the generator settings without range checks. The flags do not share one default:
// uiStrumKeep starts as true, the two ramp flags as false.
void readGeneratorAttributes (const juce::XmlElement& root, SketchViewState& v)
{
    v.uiRampD = root.getDoubleAttribute ("uiRampD", 7.0);
    v.uiRampT = root.getDoubleAttribute ("uiRampT", 0.25);
    v.uiRampExt = root.getBoolAttribute ("uiRampExt", false);
    v.uiRampEnd = root.getBoolAttribute ("uiRampEnd", false);
    v.uiStrumAmt = root.getDoubleAttribute ("uiStrumAmt", 0.125);
    v.uiStrumDir = root.getIntAttribute ("uiStrumDir", 0);
    v.uiStrumKeep = root.getBoolAttribute ("uiStrumKeep", true);
    v.uiNoteLen = root.getDoubleAttribute ("uiNoteLen", 1.0);
    v.uiKbOctave = root.getIntAttribute ("uiKbOctave", 3);
}

}  // namespace tq
