/*
 * Saves the voice panel's settings as an XML tree and applies such a tree to a live target. The
 * Engine element is driven by one table, engineKeys, which ties each attribute name to a field and
 * a Form; engineText and readEngineKey switch on that Form, so saving and loading share one list.
 * The Layout, Recorder, UI and pad curve elements have their own code for each direction. Loading
 * writes straight into the target as it goes, with no rollback, and mostly leaves a setting alone
 * when its attribute is absent.
 */
#include "voice/presets/VoicePreset.h"

#include "model/xml/XmlText.h"
#include "model/xml/XmlValues.h"
#include "platform/AppFolders.h"
#include "platform/SafeFileWrite.h"
#include "voice/capture/InputRecorder.h"
#include "voice/engine/VoiceTracker.h"

#include <cmath>
#include <cstdio>

namespace tq
{
namespace
{
// Loading compares this without regard to case and refuses a tree with another root before it
// changes anything.
constexpr const char* rootTag = "TQVoicePreset";
// The position in this list is the index into padPoints for both saving and loading, so reordering
// the tags would hand existing curves to other pads.
constexpr const char* padTags[numVoicePads] = { "PadDyn", "PadLoud", "PadMouth", "PadNoise", "PadTongue", "PadJaw",
                                                 "PadPitch", "PadGrowl", "PadReso", "PadBend", "PadClip", "PadPunch" };

// ---- value forms ------------------------------------------------------------------------------

juce::String decimalText (double v)
{
    char text[40];
    // Nine significant digits are enough for a float to read back as the same float; 0.1f becomes
    // 0.100000001.
    std::snprintf (text, sizeof (text), "%.9g", v);
    return text;
}

juce::String doubleText (double v)
{
    char text[40];
    // A double needs seventeen digits to come back unchanged, where decimalText would lose the
    // tail: one third becomes 0.33333333333333331.
    std::snprintf (text, sizeof (text), "%.17g", v);
    return text;
}

// Leading integer: optional sign and digits; no digits reads 0, "2.7" reads 2.
int intOf (const juce::String& text)
{
    return text.trimStart().getIntValue();
}

double decimalOf (const juce::String& text)
{
    // The framework's reading, with exponents too long for it held instead of overflowing.
    return xmlvalues::parseDouble (text);
}

// Decides on the first character after leading blanks: "1", "true" and "Yes" are true, while "0",
// "on" and empty text are false.
bool boolOf (const juce::String& text)
{
    const auto c = text.trimStart()[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

// Looks at direct children, ignoring case, and returns the first match, so a second element with
// the same tag has no effect. The result belongs to root and is null when nothing matches.
const juce::XmlElement* firstChild (const juce::XmlElement& root, const char* tag)
{
    for (auto* c : root.getChildIterator())
        if (c->getTagName().equalsIgnoreCase (tag))
            return c;
    return nullptr;
}

// T is deduced from both arguments, so a caller must cast the value to the field's exact type or
// the call does not compile.
template <typename T>
void storeAtomic (std::atomic<T>& a, T v)
{
    a.exchange (v);
}

// ---- the Engine attributes, in writer order ---------------------------------------------------

enum class Form
{
    decimal,
    integer,
    boolean,
    beats,       // double
    mask,        // uint16
    releaseList, // eleven ints, trailing commas
    invertList,  // eleven bools as ints, trailing commas
    scopeList,   // eleven ints, trailing commas
    trigWait,    // clamped 1..3, also when missing
    levelWindow, // recorder, clamped 3..21, through setLevelWindowMs
    exprSpacing, // editor, clamped 2..60, also when missing
    // One int per print route, joined by commas without a trailing one; each value passes through
    // printSpacingOf on loading.
    routeSpacing,
    // The field is the recorder, since loading has to set its value and the analyser's copy
    // together.
    templateLock,
    // A list of route indices of varying length, in which order matters and repeats are dropped on
    // loading.
    routeSlots
};

// The field pointer has lost its type, and form is the sole record of what it points to. A row
// with the wrong Form still compiles and then casts to the wrong type, so check the two together
// when adding one. The pointers reach into the target's objects and must not outlive them.
struct EngineKey
{
    const char* name;
    Form form;
    void* field;
};

// Builds the table afresh for the given target. Row order is the order in which attributes are
// written and, on loading, the order in which values take effect. A new setting of an existing
// Form needs one row here and nothing in the two switches.
std::vector<EngineKey> engineKeys (const VoicePresetTarget& t)
{
    auto& k = t.tracker;
    using F = Form;
    return {
        { "sensitivity", F::decimal, &k.sensitivity },       { "octaveShift", F::integer, &k.octaveShift },
        { "semitoneShift", F::integer, &k.semitoneShift },   { "gateOn", F::decimal, &k.gateOn },
        { "gateOff", F::decimal, &k.gateOff },               { "pressureEnabled", F::boolean, &k.pressureEnabled },
        { "autoTuneAmount", F::decimal, &k.autoTuneAmount }, { "retuneMs", F::decimal, &k.retuneMs },
        { "flexAmount", F::decimal, &k.flexAmount },         { "humanizeAmt", F::decimal, &k.humanizeAmt },
        { "tuneScaleMask", F::mask, &k.tuneScaleMask },      { "styleMaxSlew", F::decimal, &k.styleMaxSlew },
        { "styleSolidClarity", F::decimal, &k.styleSolidClarity }, { "breathGuard", F::decimal, &k.breathGuard },
        { "velLookaheadMs", F::decimal, &k.velLookaheadMs }, { "loudSmooth", F::decimal, &k.loudSmooth },
        { "mouthSmooth", F::decimal, &k.mouthSmooth },       { "tuneGate", F::boolean, &k.tuneGate },
        { "slideFromBrightness", F::boolean, &k.slideFromBrightness }, { "noiseRouteOn", F::boolean, &k.noiseRouteOn },
        { "noiseSmooth", F::decimal, &k.noiseSmooth },       { "noiseInvert", F::boolean, &k.noiseInvert },
        { "noiseMode", F::integer, &k.noiseMode },           { "noteEntryMode", F::integer, &k.noteEntryMode },
        { "attackHoldMs", F::integer, &k.attackHoldMs },     { "noiseCC", F::integer, &k.noiseCC },
        { "pitchSmoothWin", F::integer, &k.pitchSmoothWin }, { "stacPreviewBend", F::boolean, &k.stacPreviewBend },
        { "retrigGuardMs", F::integer, &k.retrigGuardMs },   { "triggersActive", F::boolean, &k.triggersActive },
        { "routeReleaseMs", F::releaseList, &k.routeReleaseMs }, { "routeInvert", F::invertList, &k.routeInvert },
        { "routeCcScope", F::scopeList, &k.routeCcScope },   { "offOnGateOffOnly", F::boolean, &k.offOnGateOffOnly },
        { "loudTarget", F::integer, &k.loudTarget },         { "mouthTarget", F::integer, &k.mouthTarget },
        { "noiseStartsNotes", F::boolean, &k.noiseStartsNotes }, { "jawRouteOn", F::boolean, &k.jawRouteOn },
        { "jawSmooth", F::decimal, &k.jawSmooth },           { "jawTarget", F::integer, &k.jawTarget },
        { "tongueRouteOn", F::boolean, &k.tongueRouteOn },   { "tongueSmooth", F::decimal, &k.tongueSmooth },
        { "tongueTarget", F::integer, &k.tongueTarget },     { "splitInterval", F::decimal, &k.splitInterval },
        { "bendPolicy", F::integer, &k.bendPolicy },         { "renoteCents", F::decimal, &k.renoteCents },
        { "noteSnapKey", F::boolean, &k.noteSnapKey },       { "renoteStepBeats", F::beats, &k.renoteStepBeats },
        { "velSource", F::integer, &k.velSource },           { "renoteLegato", F::boolean, &k.renoteLegato },
        { "trigWait", F::trigWait, &k.trigWait },            { "releaseMs", F::decimal, &k.releaseMs },
        { "cc14bit", F::boolean, &k.cc14bit },               { "pitchRouteOn", F::boolean, &k.pitchRouteOn },
        { "pitchSmooth", F::decimal, &k.pitchSmooth },       { "pitchTarget", F::integer, &k.pitchTarget },
        { "growlRouteOn", F::boolean, &k.growlRouteOn },     { "growlSmooth", F::decimal, &k.growlSmooth },
        { "growlTarget", F::integer, &k.growlTarget },       { "vowelTune", F::decimal, &k.vowelTune },
        { "formantScale", F::decimal, &k.formantScale },     { "loudPeakMix", F::decimal, &k.loudPeakMix },
        { "levelWindowMs", F::levelWindow, &t.recorder },    { "exprSpacingMs", F::exprSpacing, &t.state.exprSpacingMs },
        { "routeSpacingMs", F::routeSpacing, &t.state.routeSpacingMs }, { "mapShowOut", F::boolean, &k.mapShowOut },
        { "mapShowMeas", F::boolean, &k.mapShowMeas },       { "mapShowTmpl", F::boolean, &k.mapShowTmpl },
        { "templateLock", F::templateLock, &t.recorder },    { "routeSlots", F::routeSlots, &t.state.routeSlots },
        { "resoRouteOn", F::boolean, &k.resoRouteOn },       { "resoSmooth", F::decimal, &k.resoSmooth },
        { "resoTarget", F::integer, &k.resoTarget },         { "bendRouteOn", F::boolean, &k.bendRouteOn },
        { "bendSmooth", F::decimal, &k.bendSmooth },         { "bendTarget", F::integer, &k.bendTarget },
        { "clipRouteOn", F::boolean, &k.clipRouteOn },       { "clipSmooth", F::decimal, &k.clipSmooth },
        { "clipTarget", F::integer, &k.clipTarget },         { "punchRouteOn", F::boolean, &k.punchRouteOn },
        { "punchSmooth", F::decimal, &k.punchSmooth },       { "punchTarget", F::integer, &k.punchTarget },
    };
}

using RouteInts = VoiceTracker::AA<std::int32_t, kNumVoiceRoutes>;
using RouteBools = VoiceTracker::AA<bool, kNumVoiceRoutes>;
using SpacingList = std::array<int, VoicePanelState::numPrintRoutes>;

// Ends with a comma after the last value, so 5 and 7 give "5,7,". The empty piece this can leave
// at the end is skipped by the reader.
juce::String trailingList (const RouteInts& v)
{
    juce::String s;
    for (auto& e : v)
        s << juce::String (e.load()) << ",";
    return s;
}

juce::String engineText (const EngineKey& key)
{
    switch (key.form)
    {
        case Form::decimal: return decimalText (static_cast<std::atomic<float>*> (key.field)->load());
        case Form::integer:
        // Written as it stands; the 1..3 limit is applied on loading only.
        case Form::trigWait: return juce::String (static_cast<std::atomic<std::int32_t>*> (key.field)->load());
        case Form::boolean: return static_cast<std::atomic<bool>*> (key.field)->load() ? "1" : "0";
        case Form::beats: return doubleText (static_cast<std::atomic<double>*> (key.field)->load());
        case Form::mask: return juce::String (static_cast<std::atomic<std::uint16_t>*> (key.field)->load());
        case Form::releaseList:
        case Form::scopeList: return trailingList (*static_cast<RouteInts*> (key.field));
        case Form::invertList:
        {
            juce::String s;
            for (auto& e : *static_cast<RouteBools*> (key.field))
                s << (e.load() ? "1" : "0") << ",";
            return s;
        }
        // Here the field is the whole InputRecorder rather than the number, because the loading
        // side has to go through its setter.
        case Form::levelWindow: return decimalText (static_cast<InputRecorder*> (key.field)->levelWindowMs.load());
        case Form::exprSpacing: return juce::String (*static_cast<int*> (key.field));
        case Form::routeSpacing:
        {
            juce::StringArray parts;
            for (int v : *static_cast<SpacingList*> (key.field))
                parts.add (juce::String (v));
            return parts.joinIntoString (",");
        }
        case Form::templateLock: return decimalText (static_cast<InputRecorder*> (key.field)->templateLock.load());
        case Form::routeSlots:
        {
            juce::StringArray parts;
            for (int v : *static_cast<std::vector<int>*> (key.field))
                parts.add (juce::String (v));
            // An empty list gives empty text, which loads as an empty list again.
            return parts.joinIntoString (",");
        }
    }
    // The cases above cover the whole enum and there is no default, so a compiler can warn when a
    // new Form lacks its case.
    return {};
}

// Elements of a list attribute; an empty element reads as nothing.
std::vector<std::optional<int>> listOf (const juce::String& text)
{
    std::vector<std::optional<int>> out;
    // Blank elements keep their place instead of closing the gap: "5,,7" gives 5, nothing, 7, and
    // the 7 still belongs to the third cell.
    for (const auto& part : juce::StringArray::fromTokens (text, ",", {}))
        out.push_back (part.trim().isEmpty() ? std::nullopt : std::optional<int> (intOf (part)));
    return out;
}

// Stops at the shorter of the two lengths, so extra values are ignored and cells beyond the text
// keep what they hold. With "20,,30" the first and third cells change and the others stay. Convert
// turns the parsed int into the cell's own type.
template <typename Cell, typename Convert>
void readRouteList (const juce::XmlElement& e, const char* name, Cell& cells, Convert convert)
{
    if (! e.hasAttribute (name))
        return;
    const auto values = listOf (e.getStringAttribute (name));
    for (size_t i = 0; i < cells.size() && i < values.size(); ++i)
        if (values[i])
            cells[i].exchange (convert (*values[i]));
}

// Zero or less becomes 0, a value of its own outside the normal range; otherwise the result lies
// in 2..60. So -4 gives 0, 1 gives 2, 25 stays and 90 gives 60.
int printSpacingOf (int v)
{
    if (v <= 0)
        return 0;
    return v == 1 ? 2 : juce::jmin (v, 60);
}

void readEngineKey (const EngineKey& key, const juce::XmlElement& e)
{
    // Absence has to be tested apart from the text, since a missing attribute yields an empty
    // string that would otherwise be parsed as 0 or false.
    const bool has = e.hasAttribute (key.name);
    const auto text = e.getStringAttribute (key.name);
    switch (key.form)
    {
        case Form::decimal:
            if (has)
                storeAtomic (*static_cast<std::atomic<float>*> (key.field), static_cast<float> (decimalOf (text)));
            return;
        case Form::integer:
            if (has)
                storeAtomic (*static_cast<std::atomic<std::int32_t>*> (key.field), static_cast<std::int32_t> (intOf (text)));
            return;
        case Form::boolean:
            if (has)
                storeAtomic (*static_cast<std::atomic<bool>*> (key.field), boolOf (text));
            return;
        case Form::beats:
            if (has)
                storeAtomic (*static_cast<std::atomic<double>*> (key.field), decimalOf (text));
            return;
        case Form::mask:
            // The cast keeps the low 16 bits, so 4095 stays 4095 and 65537 becomes 1.
            if (has)
                storeAtomic (*static_cast<std::atomic<std::uint16_t>*> (key.field), static_cast<std::uint16_t> (intOf (text)));
            return;
        case Form::releaseList:
        case Form::scopeList:
            readRouteList (e, key.name, *static_cast<RouteInts*> (key.field), [] (int v) { return static_cast<std::int32_t> (v); });
            return;
        case Form::invertList:
            // Any non-zero number counts as inverted; boolOf is not used here, so the word "true"
            // reads as 0 and gives false.
            readRouteList (e, key.name, *static_cast<RouteBools*> (key.field), [] (int v) { return v != 0; });
            return;
        case Form::trigWait:
        {
            // Runs without the attribute too, which pulls the current value into range: "7" stores
            // 3, and a missing attribute with 0 in the field stores 1.
            auto& a = *static_cast<std::atomic<std::int32_t>*> (key.field);
            storeAtomic (a, juce::jlimit (1, 3, has ? intOf (text) : static_cast<int> (a.load())));
            return;
        }
        case Form::levelWindow:
        {
            // The setter is called even when the attribute is missing, with the current window
            // limited to 3..21; "30" gives 21. The limit is applied before the value is narrowed
            // to float.
            auto& r = *static_cast<InputRecorder*> (key.field);
            const double ms = has ? decimalOf (text) : static_cast<double> (r.levelWindowMs.load());
            r.setLevelWindowMs (static_cast<float> (juce::jlimit (3.0, 21.0, ms)));
            return;
        }
        case Form::exprSpacing:
        {
            // Also limits the current value when the attribute is missing. Unlike the route
            // spacings, 0 has no meaning of its own here and becomes 2.
            auto& v = *static_cast<int*> (key.field);
            v = juce::jlimit (2, 60, has ? intOf (text) : v);
            return;
        }
        case Form::routeSpacing:
        {
            if (! has)
                return;
            // Goes by position as readRouteList does, but the cells are plain ints, so they are
            // assigned directly.
            auto& list = *static_cast<SpacingList*> (key.field);
            const auto values = listOf (text);
            for (size_t i = 0; i < list.size() && i < values.size(); ++i)
                if (values[i])
                    list[i] = printSpacingOf (*values[i]);
            return;
        }
        case Form::templateLock:
            if (has)
            {
                // The recorder and its analyser each hold a copy. Saving reads the recorder's, so
                // setting just one of them would let the saved value and the one in the analyser
                // drift apart.
                auto& r = *static_cast<InputRecorder*> (key.field);
                const auto v = static_cast<float> (decimalOf (text));
                r.templateLock.exchange (v);
                r.getAnalyser().templateLock.exchange (v);
            }
            return;
        case Form::routeSlots:
        {
            // This case does not ask whether the attribute exists: missing text has no elements,
            // so the list ends up empty rather than keeping its old routes.
            auto& slots = *static_cast<std::vector<int>*> (key.field);
            slots.clear();
            // Keeps the first appearance of each valid index in file order. With eleven routes,
            // "3,3,12,0" gives 3, 0.
            for (const auto& v : listOf (text))
                if (v && *v >= 0 && *v < kNumVoiceRoutes && std::find (slots.begin(), slots.end(), *v) == slots.end())
                    slots.push_back (*v);
            return;
        }
    }
}

// ---- the other elements ---------------------------------------------------------------------

struct UiBool
{
    // Plain bools rather than atomics, so no Form is needed; the same row serves writeUi and
    // readUi.
    const char* name;
    bool* field;
};

// previewMonitor is left out on purpose of the shared rows' rule: a row is written into the target
// on loading, whereas that flag is handed back in the load result.
std::vector<UiBool> uiBools (const VoicePresetTarget& t)
{
    auto& s = t.state;
    return { { "flatNotes", &s.flatNotes },
             { "anchorQuiet", &s.anchorQuiet },
             { "recNotes", &s.recordChoices[CaptureNotes] },
             { "voiceTrace", &t.voiceTrace },
             { "recExpr", &s.recordChoices[CaptureExpression] },
             { "recTrigs", &s.recordChoices[CaptureTriggerHits] },
             { "monNotes", &s.monitorChoices[CaptureNotes] },
             { "monExpr", &s.monitorChoices[CaptureExpression] },
             { "monTrigs", &s.monitorChoices[CaptureTriggerHits] },
             { "gateSame", &s.gateSame },
             { "scan", &s.scan } };
}

// The attribute order is the order of these calls, with the shared bool rows between curvePreset
// and previewMonitor.
void writeUi (juce::XmlElement& ui, const VoicePresetTarget& t)
{
    ui.setAttribute ("style", t.state.style);
    ui.setAttribute ("scale", t.state.scale);
    ui.setAttribute ("curvePreset", t.state.curvePreset);
    for (const auto& b : uiBools (t))
        ui.setAttribute (b.name, *b.field ? "1" : "0");
    ui.setAttribute ("previewMonitor", t.previewMonitor ? "1" : "0");
    ui.setAttribute ("scaleSel", t.state.scaleSel);
    ui.setAttribute ("previewPlayback", t.state.previewPlayback ? "1" : "0");
}

void readUi (const juce::XmlElement& ui, const VoicePresetTarget& t, VoicePresetLoad& result)
{
    // A missing attribute leaves the field as it was; text that is present but has no leading
    // digits sets it to 0.
    const auto readInt = [&ui] (const char* name, int& field) {
        if (ui.hasAttribute (name))
            field = intOf (ui.getStringAttribute (name));
    };
    readInt ("style", t.state.style);
    readInt ("scale", t.state.scale);
    readInt ("curvePreset", t.state.curvePreset);
    for (const auto& b : uiBools (t))
        if (ui.hasAttribute (b.name))
            *b.field = boolOf (ui.getStringAttribute (b.name));
    readInt ("scaleSel", t.state.scaleSel);
    if (ui.hasAttribute ("previewPlayback"))
        t.state.previewPlayback = boolOf (ui.getStringAttribute ("previewPlayback"));
    // The target's own flag is not changed here. The caller gets the wanted state in the result,
    // which is the current one when the attribute is missing, and has to act on it.
    result.previewMonitor = ui.hasAttribute ("previewMonitor") ? boolOf (ui.getStringAttribute ("previewMonitor"))
                                                               : t.previewMonitor;
}

void writeLayout (juce::XmlElement& layout, const VoicePanelState& s)
{
    // The weights are stored by name, so the index behind each name must agree with the names
    // array in readLayout.
    layout.setAttribute ("cardAudio", decimalText (s.cardWeights[0]));
    layout.setAttribute ("cardVowel", decimalText (s.cardWeights[1]));
    layout.setAttribute ("cardPitch", decimalText (s.cardWeights[2]));
    layout.setAttribute ("stripExtra", s.cardRowExtraUnits);
    layout.setAttribute ("stripPinned", s.cardRowHeightSetByUser ? "1" : "0");
}

void readLayout (const juce::XmlElement& layout, VoicePanelState& s)
{
    const char* names[3] = { "cardAudio", "cardVowel", "cardPitch" };
    for (size_t i = 0; i < 3; ++i)
    {
        if (layout.hasAttribute (names[i]))
            s.cardWeights[i] = static_cast<float> (decimalOf (layout.getStringAttribute (names[i])));
        // Outside the if, so a weight the file does not mention is brought into range as well:
        // "0.1" gives 0.35 and "9" gives 6.
        s.cardWeights[i] = juce::jlimit (0.35f, 6.0f, s.cardWeights[i]);
    }
    if (layout.hasAttribute ("stripExtra"))
        s.cardRowExtraUnits = intOf (layout.getStringAttribute ("stripExtra"));
    // Limited in the same way, whether or not the file gave a value; "500" becomes 400.
    s.cardRowExtraUnits = juce::jlimit (0, 400, s.cardRowExtraUnits);
    if (layout.hasAttribute ("stripPinned"))
        s.cardRowHeightSetByUser = boolOf (layout.getStringAttribute ("stripPinned"));
}

// Each point becomes a Pt child in list order, which is the order readCurve restores. An empty
// list still writes its element, but loading passes over that and keeps the curve already there.
void writeCurve (juce::XmlElement& root, const char* tag, const PadPointList& points)
{
    auto* e = root.createNewChildElement (tag);
    for (const auto& p : points)
    {
        auto* pt = e->createNewChildElement ("Pt");
        pt->setAttribute ("x", decimalText (p.x));
        pt->setAttribute ("y", decimalText (p.y));
        pt->setAttribute ("bend", decimalText (p.bend));
    }
}

void readCurve (const juce::XmlElement& root, const char* tag, PadPointList& points)
{
    const auto* e = firstChild (root, tag);
    if (e == nullptr)
        return;
    // Points are gathered in a separate list so that the current curve survives until the new one
    // is known to be usable.
    PadPointList read;
    for (auto* c : e->getChildIterator())
    {
        // A missing coordinate reads as 0. The tag of the child is not looked at, so each child
        // element counts as a point.
        const auto num = [c] (const char* name) {
            return c->hasAttribute (name) ? static_cast<float> (decimalOf (c->getStringAttribute (name))) : 0.0f;
        };
        read.push_back ({ num ("x"), num ("y"), num ("bend") });
    }
    // A curve needs two points to span anything; with none or one the pad keeps its present curve.
    if (read.size() >= 2)
        points = std::move (read);
}
} // namespace

juce::File getVoicePresetsFolder()
{
    // Creating a folder that already exists changes nothing, so this can be called repeatedly. The
    // path is returned whether or not the creation worked.
    auto folder = platform::getDocumentsOrHomeFolder().getChildFile (platform::applicationFolderName).getChildFile ("Voice Presets");
    folder.createDirectory();
    return folder;
}

// Reads the target without changing it. The atomics are loaded one after another, so values that
// another thread changes meanwhile may come from different moments.
std::unique_ptr<juce::XmlElement> makeVoicePresetXml (const VoicePresetTarget& t)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    root->setAttribute ("version", 1);
    writeLayout (*root->createNewChildElement ("Layout"), t.state);
    // The child is owned by root; the raw pointers here are valid as long as root lives.
    auto* engine = root->createNewChildElement ("Engine");
    for (const auto& key : engineKeys (t))
        engine->setAttribute (key.name, engineText (key));
    auto* rec = root->createNewChildElement ("Recorder");
    rec->setAttribute ("hpfHz", decimalText (t.recorder.hpfHz.load()));
    rec->setAttribute ("lpfHz", decimalText (t.recorder.lpfHz.load()));
    rec->setAttribute ("curveEnabled", t.recorder.curveEnabled.load() ? "1" : "0");
    rec->setAttribute ("autoGain", t.recorder.autoGain.load() ? "1" : "0");
    writeUi (*root->createNewChildElement ("UI"), t);
    for (int i = 0; i < numVoicePads; ++i)
        writeCurve (*root, padTags[i], t.state.padPoints[static_cast<size_t> (i)]);
    return root;
}

bool saveVoicePreset (const VoicePresetTarget& target, const juce::File& file)
{
    const auto text = makeVoicePresetXml (target)->toString();
    // Points into the storage of text, so text must stay alive and unchanged until the write has
    // finished.
    const auto utf8 = text.toUTF8();
    // sizeInBytes counts the terminating zero, and the minus one keeps that byte out of the file.
    return platform::writeBytesViaTempFile (utf8.getAddress(), utf8.sizeInBytes() - 1, file);
}

VoicePresetLoad applyVoicePresetXml (const VoicePresetTarget& t, const juce::XmlElement& root)
{
    VoicePresetLoad result;
    if (! root.getTagName().equalsIgnoreCase (rootTag))
        return result;
    // Set as soon as the root matches, so a tree without any child elements still counts as
    // loaded; hadEngine tells whether engine settings were present.
    result.loaded = true;

    if (const auto* engine = firstChild (root, "Engine"))
    {
        // The table must run before the ccScope step, which fills the scopes that are still 0 once
        // routeCcScope has been read. With ccScope 2, scopes 0 and 5 become 3 and 5. A scope the
        // file does not list keeps the tracker's value and is filled too if that is 0.
        for (const auto& key : engineKeys (t))
            readEngineKey (key, *engine);
        // Legacy single scope: N > 0 gives every route still at scope 0 the scope N + 1.
        if (engine->hasAttribute ("ccScope"))
            if (const int n = intOf (engine->getStringAttribute ("ccScope")); n > 0)
                for (auto& scope : t.tracker.routeCcScope)
                    if (scope.load() == 0)
                        scope.exchange (n + 1);
        result.hadEngine = true;
    }
    if (const auto* rec = firstChild (root, "Recorder"))
    {
        if (rec->hasAttribute ("hpfHz"))
            t.recorder.hpfHz.exchange (static_cast<float> (decimalOf (rec->getStringAttribute ("hpfHz"))));
        if (rec->hasAttribute ("lpfHz"))
            t.recorder.lpfHz.exchange (static_cast<float> (decimalOf (rec->getStringAttribute ("lpfHz"))));
        if (rec->hasAttribute ("curveEnabled"))
            t.recorder.curveEnabled.exchange (boolOf (rec->getStringAttribute ("curveEnabled")));
        // The autoGain attribute is not consulted: a Recorder element switches automatic gain off
        // whatever it says, and without the element the setting stays.
        t.recorder.autoGain.exchange (false);
    }
    if (const auto* ui = firstChild (root, "UI"))
        readUi (*ui, t, result);
    // Curves are children of the root itself, one tag per pad, and a pad whose tag is missing
    // keeps its curve.
    for (int i = 0; i < numVoicePads; ++i)
        readCurve (root, padTags[i], t.state.padPoints[static_cast<size_t> (i)]);
    if (const auto* layout = firstChild (root, "Layout"))
        readLayout (*layout, t.state);
    return result;
}

VoicePresetLoad applyVoicePresetFile (const VoicePresetTarget& target, const juce::File& file)
{
    if (! file.existsAsFile())
        return {};
    // A file that yields no tree ends like a missing one: a default result and an untouched
    // target.
    const auto xml = parseXmlFile (file);
    if (xml == nullptr)
        return {};
    return applyVoicePresetXml (target, *xml);
}

// "Lead.TVP" is kept as typed and "Lead" becomes "Lead.tvp". Another extension is replaced, not
// extended, so "Lead.xml" also becomes "Lead.tvp".
juce::File withPresetExtension (const juce::File& chosen)
{
    if (chosen.getFileExtension().equalsIgnoreCase (".tvp"))
        return chosen;
    return chosen.withFileExtension (".tvp");
}

juce::Array<juce::File> listVoicePresets (const juce::File& folder)
{
    // The false keeps the search out of subfolders.
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.tvp");
    // Sorted here because the order of a directory listing depends on the file system. Case is
    // ignored, so "bass.tvp" comes before "Lead.tvp".
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getFileName().compareIgnoreCase (b.getFileName()) < 0;
    });
    return files;
}

} // namespace tq
