/*
 * Reads, holds and writes the settings file through one table that ties a JSON key to its member,
 * default, value rule and kind. loadSettings() walks that table to fill the members,
 * buildFileObject() walks it again to produce the JSON, and the generic setters look their member
 * up in it, so a value obeys the same rule whether it is loaded or set. saveSettings() merges its
 * own object with what is on disk, using the state remembered at the last read or write, and then
 * replaces the file. That remembered state lives outside the class in a static map keyed by object
 * address. An object must be constructed first and loaded second, because loading leaves some
 * members at their constructed values.
 */
#include "app/AppSettings.h"

#include "app/OnlineDefaults.h"
#include "app/SettingsMerge.h"
#include "app/StartupNotices.h"
#include "app/UiScaleScreenLimit.h"

#include "app/ToolRegistry.h"
#include "model/xml/JsonText.h"
#include "platform/AppFolders.h"
#include "platform/FileLock.h"
#include "platform/OutsideFile.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <variant>

namespace tq
{
namespace
{

// How a key is read and written beyond its plain value.
enum class KeyKind
{
    // A missing key resets the member to the table's default, and the key is written whatever its
    // value.
    plain,
    path,               // only a non-empty value replaces the member; written when not empty
    nonEmptyText,       // written only when not empty
    builtText,          // the build's value unless the file has a non-empty one; written when not empty
    uiScaleChosen,      // a missing key means: the "uiScale" just read is not 100
    recordDefaultsV2,   // always written as true
    // From here on the kinds have their own code in both loadSettings() and buildFileObject(); a
    // new kind needs a case in each of the two switches.
    customScanPaths,
    seenNewsIds,
    brushRecentColours,
    themeGridOpacity,
    themeGridTone,
    synthTierOverrides,
    shortcuts,
    modifiers
};

// KeyRule::oneOf() keeps only a pointer to these arrays, so they must live as long as the key
// table does.
const int scopeCycleValues[] = { 1, 2, 4, 8 };
const int analysisBarValues[] = { 1, 4, 8, 16, 32 };

// The rule a value goes through when read and when set.
struct KeyRule
{
    enum Type
    {
        noRule,
        clampRange,
        allowedSet,
        pluginScale,
        keyWidth
    };

    // The factory functions below fill these fields by position, so their order matters. Fields a
    // rule doesn't use keep the initial values given here.
    Type type = noRule;
    double lo = 0.0, hi = 0.0;
    const int* values = nullptr;
    size_t numValues = 0;
    int fallback = 0;

    static KeyRule none() { return {}; }
    // The bounds are doubles so that one rule serves whole and fractional keys. For an int key
    // apply() cuts them to whole numbers, so such a key needs whole bounds.
    static KeyRule clamp (double lo, double hi) { return { clampRange, lo, hi }; }
    // N is deduced from the array, so the count can't drift from the list when a value is added.
    template <size_t N>
    static KeyRule oneOf (const int (&allowed)[N], int fallback)
    {
        return { allowedSet, 0.0, 0.0, allowed, N, fallback };
    }
    static KeyRule uiScalePlugin() { return { pluginScale }; }
    static KeyRule pianoKeyWidth() { return { keyWidth }; }

    // The overload for int keys, where each rule type has a meaning. It returns a usable value for
    // any input instead of reporting an error, so a hand-edited file can't put an int member
    // outside its rule.
    int apply (int v) const
    {
        switch (type)
        {
            case clampRange:
                return juce::jlimit (static_cast<int> (lo), static_cast<int> (hi), v);
            case allowedSet:
                // With the scope cycles { 1, 2, 4, 8 } and fallback 0, a 4 stays 4 while a 3
                // becomes 0. The fallback is returned as it is and need not be in the list.
                for (size_t i = 0; i < numValues; ++i)
                    if (values[i] == v)
                        return v;
                return fallback;
            case pluginScale:
                // A negative value means that no plugin scale was set, which
                // getChosenUiScalePercent() tests for, so it must pass unclamped: -1 stays -1,
                // while 50 becomes 75.
                return v < 0 ? v : juce::jlimit (75, 200, v);
            case keyWidth:
                // Zero and below collapse to 0, and other widths are held within 28 to 240: -5
                // gives 0, 10 gives 28 and 300 gives 240.
                if (v <= 0)
                    return 0;
                if (v < 28)
                    return 28;
                return juce::jmin (v, 240);
            case noRule:
                break;
        }
        return v;
    }

    template <typename Float>
    Float apply (Float v) const
    {
        // Only the clamp rule acts on fractional values; with the others the value passes through.
        // NaN would get through the clamp as well, since its comparisons are false, so
        // storeValue() replaces it beforehand.
        if (type == clampRange)
            return juce::jlimit (static_cast<Float> (lo), static_cast<Float> (hi), v);
        return v;
    }
};

using MemberPtr = std::variant<std::monostate,
                               bool AppSettings::*,
                               int AppSettings::*,
                               float AppSettings::*,
                               double AppSettings::*,
                               juce::String AppSettings::*,
                               Argb AppSettings::*>;

// One row of the key table. The member pointer is stored as a variant, so the generic code can
// tell the member's type from the row alone and needs no separate type tag.
struct KeyInfo
{
    // T is deduced from the member pointer, so the variant alternative follows the member's
    // declared type. A member of a type outside MemberPtr doesn't compile here.
    template <typename T>
    KeyInfo (const char* n, T AppSettings::*m, double d, KeyRule r, KeyKind k = KeyKind::plain)
        : name (n), member (m), defaultValue (d), rule (r), kind (k)
    {
    }

    // Builds a row for a key whose value isn't one simple member, such as a list or a map. Its
    // load and save code finds the data by kind alone.
    static KeyInfo special (const char* n, KeyKind k)
    {
        // The null bool pointer only satisfies the constructor template. Replacing it with
        // monostate keeps findKey() from matching the row and makes storeValue() do nothing for
        // it.
        KeyInfo info (n, static_cast<bool AppSettings::*> (nullptr), 0.0, KeyRule::none(), k);
        info.member = std::monostate {};
        return info;
    }

    const char* name;
    MemberPtr member;
    // One double serves the bool, int, float, double and colour members. Text members ignore it,
    // since defaultVar() gives them an empty string.
    double defaultValue;
    KeyRule rule;
    KeyKind kind;
};

// Every key of the file, in the order the writer emits them.
const std::vector<KeyInfo>& keyTable()
{
    // The loader walks the rows in this same order, so "uiScale" must stay ahead of
    // "uiScaleChosen", whose missing value is derived from it. "settingsSchemaVersion" and
    // "recordDefaultsV2" default to 0 so that a file without them is taken as an old one by the
    // rules at the end of loadSettings().
    static const std::vector<KeyInfo> table {
    KeyInfo::special ("customScanPaths", KeyKind::customScanPaths),
    KeyInfo::special ("seenNewsIds", KeyKind::seenNewsIds),
    KeyInfo ("lastSeenWhatsNewVersion", &AppSettings::lastSeenWhatsNewVersion, 0, KeyRule::none()),
    KeyInfo ("showWhatsNewOnStartup", &AppSettings::showWhatsNewOnStartup, 1, KeyRule::none()),
    KeyInfo ("defaultMidiDirectory", &AppSettings::defaultMidiDirectory, 0, KeyRule::none(), KeyKind::path),
    KeyInfo ("sessionId", &AppSettings::sessionId, 0, KeyRule::none(), KeyKind::nonEmptyText),
    KeyInfo ("showQuickStartOnOpen", &AppSettings::showQuickStartOnOpen, 1, KeyRule::none()),
    KeyInfo ("rightClickMode", &AppSettings::rightClickMode, 0, KeyRule::clamp (0, 1)),
    KeyInfo ("transposeFollow", &AppSettings::transposeFollow, 1, KeyRule::clamp (0, 2)),
    KeyInfo ("pitchLabelsCents", &AppSettings::pitchLabelsCents, 1, KeyRule::none()),
    KeyInfo ("headerScopeShown", &AppSettings::headerScopeShown, 1, KeyRule::none()),
    KeyInfo ("mpeTipsShown", &AppSettings::mpeTipsShown, 0, KeyRule::none()),
    KeyInfo ("headerScopeRangeMs", &AppSettings::headerScopeRangeMs, 60, KeyRule::clamp (10, 1000)),
    KeyInfo ("headerScopeGain", &AppSettings::headerScopeGain, 0, KeyRule::clamp (0, 8)),
    KeyInfo ("headerScopeStyle", &AppSettings::headerScopeStyle, 0, KeyRule::clamp (0, 1)),
    KeyInfo ("headerScopeVolumeColour", &AppSettings::headerScopeVolumeColour, 0, KeyRule::none()),
    KeyInfo ("headerScopeLock", &AppSettings::headerScopeLock, 1, KeyRule::none()),
    KeyInfo ("headerScopeLockNote", &AppSettings::headerScopeLockNote, 0, KeyRule::clamp (0, 2)),
    KeyInfo ("headerScopeCycles", &AppSettings::headerScopeCycles, 0, KeyRule::oneOf (scopeCycleValues, 0)),
    KeyInfo ("rightClickPointsMode", &AppSettings::rightClickPointsMode, 1, KeyRule::clamp (0, 1)),
    KeyInfo ("showPitchPoints", &AppSettings::showPitchPoints, 1, KeyRule::none()),
    KeyInfo ("showStatusHints", &AppSettings::showStatusHints, 1, KeyRule::none()),
    KeyInfo ("noteStrikeAnim", &AppSettings::noteStrikeAnim, 0, KeyRule::none()),
    KeyInfo ("pillCalloutDismissed", &AppSettings::pillCalloutDismissed, 0, KeyRule::none()),
    KeyInfo ("stampPanelCollapsed", &AppSettings::stampPanelCollapsed, 0, KeyRule::none()),
    KeyInfo ("prefsTab2", &AppSettings::prefsTab2, 0, KeyRule::clamp (0, 5)),
    KeyInfo ("uiScale", &AppSettings::uiScale, 100, KeyRule::clamp (75, 200)),
    KeyInfo ("uiScaleChosen", &AppSettings::uiScaleChosen, 0, KeyRule::none(), KeyKind::uiScaleChosen),
    KeyInfo ("uiScalePlugin", &AppSettings::uiScalePlugin, -1, KeyRule::uiScalePlugin()),
    KeyInfo ("showSynthQuickStart", &AppSettings::showSynthQuickStart, 1, KeyRule::none()),
    KeyInfo ("showModeOnboarding", &AppSettings::showModeOnboarding, 1, KeyRule::none()),
    KeyInfo ("realisticPianoKeys", &AppSettings::realisticPianoKeys, 1, KeyRule::none()),
    KeyInfo ("noteShading", &AppSettings::noteShading, 0, KeyRule::clamp (0, 3)),
    KeyInfo ("bentNoteShading", &AppSettings::bentNoteShading, 0, KeyRule::clamp (0, 2)),
    KeyInfo ("noteShadingDepth", &AppSettings::noteShadingDepth, 1.0, KeyRule::clamp (0, 2)),
    KeyInfo ("barGroupShading", &AppSettings::barGroupShading, 0, KeyRule::none()),
    KeyInfo ("clapNoteExpressions", &AppSettings::clapNoteExpressions, 0, KeyRule::none()),
    KeyInfo ("playheadImageFile", &AppSettings::playheadImageFile, 0, KeyRule::none()),
    KeyInfo ("playheadImageSize", &AppSettings::playheadImageSize, 28.0, KeyRule::clamp (8, 128)),
    KeyInfo ("playheadImageAnchorX", &AppSettings::playheadImageAnchorX, 0.5, KeyRule::clamp (0, 1)),
    KeyInfo ("playheadImageAnchorY", &AppSettings::playheadImageAnchorY, 0.0, KeyRule::clamp (0, 1)),
    KeyInfo ("playheadImageTint", &AppSettings::playheadImageTint, 1, KeyRule::none()),
    KeyInfo ("scanOverlayOnTop", &AppSettings::scanOverlayOnTop, 0, KeyRule::none()),
    KeyInfo ("scanGhostNotes", &AppSettings::scanGhostNotes, 0, KeyRule::none()),
    KeyInfo ("autosaveEnabled", &AppSettings::autosaveEnabled, 1, KeyRule::none()),
    KeyInfo ("autosaveIntervalMin", &AppSettings::autosaveIntervalMin, 2, KeyRule::clamp (1, 60)),
    KeyInfo ("autosaveKeep", &AppSettings::autosaveKeep, 10, KeyRule::clamp (1, 100)),
    KeyInfo ("autosaveNextToSketch", &AppSettings::autosaveNextToSketch, 0, KeyRule::none()),
    KeyInfo ("scanPanelSections2", &AppSettings::scanPanelSections2, 33, KeyRule::none()),
    KeyInfo ("scanPanelTab", &AppSettings::scanPanelTab, 1, KeyRule::clamp (0, 4)),
    KeyInfo ("jiRootSource", &AppSettings::jiRootSource, 0, KeyRule::none()),
    KeyInfo ("viewBeforeBarOne", &AppSettings::viewBeforeBarOne, 1, KeyRule::none()),
    KeyInfo ("timeSnapping", &AppSettings::timeSnapping, 1, KeyRule::none()),
    KeyInfo ("scanAnchorSnap", &AppSettings::scanAnchorSnap, 1, KeyRule::none()),
    KeyInfo ("pitchSnapping", &AppSettings::pitchSnapping, 1, KeyRule::none()),
    KeyInfo ("scaleWashBrightness", &AppSettings::scaleWashBrightness, 1.0, KeyRule::clamp (0, 3)),
    KeyInfo ("pitchBendRange", &AppSettings::pitchBendRange, 48, KeyRule::clamp (1, 96)),
    KeyInfo ("recordOffsetMs", &AppSettings::recordOffsetMs, 0, KeyRule::clamp (-150, 150)),
    KeyInfo ("followOffset", &AppSettings::followOffset, 0.0, KeyRule::clamp (0, 4)),
    KeyInfo ("trackpadScrollSpeed", &AppSettings::trackpadScrollSpeed, 3.0, KeyRule::clamp (1, 5)),
    KeyInfo ("mouseWheelSpeed", &AppSettings::mouseWheelSpeed, 1.0, KeyRule::clamp (0.25, 4)),
    KeyInfo ("middleDragZoomSpeed", &AppSettings::middleDragZoomSpeed, 1.0, KeyRule::clamp (0.25, 4)),
    KeyInfo ("autoExpandTimeline", &AppSettings::autoExpandTimeline, 0, KeyRule::none()),
    KeyInfo ("hideGhostsDuringPlayback", &AppSettings::hideGhostsDuringPlayback, 0, KeyRule::none()),
    KeyInfo ("showStopLine2", &AppSettings::showStopLine2, 0, KeyRule::none()),
    KeyInfo ("showStartLine", &AppSettings::showStartLine, 0, KeyRule::none()),
    KeyInfo ("showChordReadout", &AppSettings::showChordReadout, 1, KeyRule::none()),
    KeyInfo ("deleteAnimation", &AppSettings::deleteAnimation, 1, KeyRule::none()),
    KeyInfo ("showLfoGenesis", &AppSettings::showLfoGenesis, 1, KeyRule::none()),
    KeyInfo ("autoGridDensity", &AppSettings::autoGridDensity, 1, KeyRule::clamp (0, 2)),
    KeyInfo ("automationPanelOpen", &AppSettings::automationPanelOpen, 0, KeyRule::none()),
    KeyInfo ("gamepadEnabled", &AppSettings::gamepadEnabled, 0, KeyRule::none()),
    KeyInfo ("freeTransformShortcut", &AppSettings::freeTransformShortcut, 1, KeyRule::none()),
    KeyInfo ("holdEraseHover", &AppSettings::holdEraseHover, 0, KeyRule::none()),
    KeyInfo ("stampAuditionKey", &AppSettings::stampAuditionKey, 0, KeyRule::none()),
    KeyInfo ("warpHintDismissed", &AppSettings::warpHintDismissed, 0, KeyRule::none()),
    KeyInfo ("bitwigTipShown", &AppSettings::bitwigTipShown, 0, KeyRule::none()),
    KeyInfo ("freeTransformSnapX2", &AppSettings::freeTransformSnapX2, 1, KeyRule::none()),
    KeyInfo ("freeTransformSnapY2", &AppSettings::freeTransformSnapY2, 1, KeyRule::none()),
    KeyInfo ("shiftScaleHintDismissed2", &AppSettings::shiftScaleHintDismissed2, 0, KeyRule::none()),
    KeyInfo ("quickDetuneVoices", &AppSettings::quickDetuneVoices, 3, KeyRule::none()),
    KeyInfo ("navBarVisible", &AppSettings::navBarVisible, 1, KeyRule::none()),
    KeyInfo ("quickDetuneSpread", &AppSettings::quickDetuneSpread, 0.5, KeyRule::none()),
    KeyInfo ("mpeHighSampleRecording", &AppSettings::mpeHighSampleRecording, 0, KeyRule::none()),
    KeyInfo ("recordSimplifyMode", &AppSettings::recordSimplifyMode, 0, KeyRule::clamp (0, 2)),
    KeyInfo ("recordSimplifyStrength", &AppSettings::recordSimplifyStrength, 1.0, KeyRule::clamp (0, 1)),
    KeyInfo ("recordSimplifyStrengthExpr", &AppSettings::recordSimplifyStrengthExpr, 0.75, KeyRule::clamp (0, 1)),
    KeyInfo ("recordCaptureLFOs", &AppSettings::recordCaptureLFOs, 1, KeyRule::none()),
    KeyInfo ("midiInputsChosen", &AppSettings::midiInputsChosen, 0, KeyRule::none()),
    KeyInfo ("preserveFineTuning", &AppSettings::preserveFineTuning, 0, KeyRule::none()),
    KeyInfo ("voicePolishPass", &AppSettings::voicePolishPass, 1, KeyRule::none()),
    KeyInfo ("recordDefaultsV2", &AppSettings::recordDefaultsV2, 0, KeyRule::none(), KeyKind::recordDefaultsV2),
    KeyInfo ("mixerPanelOpen", &AppSettings::mixerPanelOpen, 1, KeyRule::none()),
    KeyInfo ("playlistOpen", &AppSettings::playlistOpen, 0, KeyRule::none()),
    KeyInfo ("playlistHeight", &AppSettings::playlistHeight, 150, KeyRule::none()),
    KeyInfo ("synthOpensDetached", &AppSettings::synthOpensDetached, 1, KeyRule::none()),
    KeyInfo ("mixerPanelX", &AppSettings::mixerPanelX, -1, KeyRule::none()),
    KeyInfo ("mixerPanelY", &AppSettings::mixerPanelY, -1, KeyRule::none()),
    KeyInfo ("keyAnalysisBars", &AppSettings::keyAnalysisBars, 4, KeyRule::oneOf (analysisBarValues, 4)),
    KeyInfo ("cameraFollowSmoothing", &AppSettings::cameraFollowSmoothing, 0.5, KeyRule::clamp (0, 1)),
    KeyInfo ("cameraRightClickFollow", &AppSettings::cameraRightClickFollow, 1, KeyRule::none()),
    KeyInfo ("brushSimplify", &AppSettings::brushSimplify, 0.3, KeyRule::clamp (0.05, 1)),
    KeyInfo ("recordCountIn", &AppSettings::recordCountIn, 1, KeyRule::none()),
    KeyInfo ("auditionWhilePlaying", &AppSettings::auditionWhilePlaying, 1, KeyRule::none()),
    KeyInfo ("rulerSound", &AppSettings::rulerSound, 1, KeyRule::none()),
    KeyInfo ("brushSnapStart2", &AppSettings::brushSnapStart2, 0, KeyRule::none()),
    KeyInfo ("brushColour", &AppSettings::brushColour, 0, KeyRule::none()),
    KeyInfo::special ("brushRecentColours", KeyKind::brushRecentColours),
    KeyInfo ("pianoKeyUserWidth", &AppSettings::pianoKeyUserWidth, 0, KeyRule::pianoKeyWidth()),
    KeyInfo ("synthSpaceLock", &AppSettings::synthSpaceLock, 0, KeyRule::none()),
    KeyInfo ("gridOpacity", &AppSettings::gridOpacity, 0.65, KeyRule::clamp (0, 1)),
    KeyInfo::special ("themeGridOpacity", KeyKind::themeGridOpacity),
    KeyInfo::special ("themeGridTone", KeyKind::themeGridTone),
    KeyInfo ("exportMidiFormat", &AppSettings::exportMidiFormat, -1, KeyRule::clamp (-1, 4)),
    KeyInfo ("exportBendRange", &AppSettings::exportBendRange, 48, KeyRule::clamp (1, 96)),
    KeyInfo ("exportIncludePressure", &AppSettings::exportIncludePressure, 1, KeyRule::none()),
    KeyInfo ("exportIncludeSlide", &AppSettings::exportIncludeSlide, 1, KeyRule::none()),
    KeyInfo ("exportIncludePan", &AppSettings::exportIncludePan, 1, KeyRule::none()),
    KeyInfo ("exportOneTrackPerChannel", &AppSettings::exportOneTrackPerChannel, 0, KeyRule::none()),
    KeyInfo ("exportMidiRange", &AppSettings::exportMidiRange, 0, KeyRule::clamp (0, 3)),
    KeyInfo::special ("synthTierOverrides", KeyKind::synthTierOverrides),
    KeyInfo ("pluginHostingMode", &AppSettings::pluginHostingMode, 0, KeyRule::clamp (0, 2)),
    KeyInfo ("quickBarCollapsed", &AppSettings::quickBarCollapsed, 0, KeyRule::none()),
    KeyInfo ("keyboardLayout", &AppSettings::keyboardLayout, 0, KeyRule::clamp (0, 2)),
    KeyInfo ("useSoftwareRenderer", &AppSettings::useSoftwareRenderer, 0, KeyRule::none()),
    KeyInfo ("settingsSchemaVersion", &AppSettings::settingsSchemaVersion, 0, KeyRule::none()),
    KeyInfo ("detachedSynthOnTop", &AppSettings::detachedSynthOnTop, 1, KeyRule::none()),
    KeyInfo ("usageTelemetryEnabled", &AppSettings::usageTelemetryEnabled, 0, KeyRule::none()),
    KeyInfo ("releaseNotesUrl", &AppSettings::releaseNotesAddress, 0, KeyRule::none(), KeyKind::builtText),
    KeyInfo ("newsUrl", &AppSettings::newsAddress, 0, KeyRule::none(), KeyKind::builtText),
    KeyInfo ("updateCheckUrl", &AppSettings::updateCheckAddress, 0, KeyRule::none(), KeyKind::builtText),
    KeyInfo ("usagePingUrl", &AppSettings::usagePingAddress, 0, KeyRule::none(), KeyKind::builtText),
    KeyInfo ("downloadPageUrl", &AppSettings::downloadPageAddress, 0, KeyRule::none(), KeyKind::builtText),
    KeyInfo ("downloadSiteName", &AppSettings::downloadSiteName, 0, KeyRule::none(), KeyKind::builtText),
    KeyInfo ("makerDomains", &AppSettings::makerDomains, 0, KeyRule::none(), KeyKind::builtText),
    KeyInfo ("storageDomain", &AppSettings::storageDomain, 0, KeyRule::none(), KeyKind::builtText),
    KeyInfo ("lastBrowseDirectory", &AppSettings::lastBrowseDirectory, 0, KeyRule::none(), KeyKind::path),
    KeyInfo ("lastSketchDirectory", &AppSettings::lastSketchDirectory, 0, KeyRule::none(), KeyKind::path),
    KeyInfo::special ("shortcuts", KeyKind::shortcuts),
    KeyInfo::special ("modifiers", KeyKind::modifiers),
    };
    return table;
}

// What each settings object last read from or wrote to its file, for the merge of its next
// write (SettingsMerge); reset when an object is built.
struct FileSync
{
    std::mutex lock;  // saves from the state loader's thread
    SettingsMerge merge;
};

// Finds the sync state of one settings object, creating it on first use. The table's own mutex
// covers just the lookup, so file work done under FileSync::lock doesn't hold up other objects.
// The returned reference stays valid as the map grows, because the state is held by pointer; only
// a reset for the same address replaces it.
FileSync& syncOf (const AppSettings& s, bool reset = false)
{
    static std::mutex tableLock;
    static std::map<const AppSettings*, std::unique_ptr<FileSync>> table;
    const std::lock_guard<std::mutex> guard (tableLock);
    auto& entry = table[&s];
    // A new object can be built at the address of a destroyed one. Without the reset it would
    // inherit that object's last known file content and merge against it.
    if (entry == nullptr || reset)
        entry = std::make_unique<FileSync>();
    return *entry;
}

// Declared ahead of its definition because loadSettings() needs it when it records what was read.
juce::var buildFileObject (const AppSettings& s);

// The names of the file's keys, in the writer's order.
const juce::StringArray& keyNames()
{
    // Derived from the table once, so a row added there reaches the merge in saveSettings()
    // without a second list to maintain.
    static const juce::StringArray names = [] {
        juce::StringArray list;
        for (const auto& key : keyTable())
            list.add (key.name);
        return list;
    }();
    return names;
}

// Maps a member pointer back to its row by a linear search. Rows of another type are passed over
// by get_if, so only pointers of the same type are compared. The result is null for a member that
// isn't stored in the file.
template <typename T>
const KeyInfo* findKey (T AppSettings::*member)
{
    for (const auto& key : keyTable())
        if (auto* m = std::get_if<T AppSettings::*> (&key.member))
            if (*m == member)
                return &key;
    return nullptr;
}

// ---- value conversion ---------------------------------------------------------------------

bool isFinite (double v) { return std::isfinite (v); }

// Converts a JSON value to the member's type, applies the row's rule and assigns it. Both loading
// and setMember() come through here. For "headerScopeRangeMs" a value of 5000 ends as 1000, the
// upper bound of its clamp. A row without a member matches no branch and is left alone.
void storeValue (AppSettings& s, const KeyInfo& key, const juce::var& value)
{
    std::visit (
        [&] (auto member) {
            using M = decltype (member);
            if constexpr (std::is_same_v<M, bool AppSettings::*>)
                s.*member = static_cast<bool> (value);
            else if constexpr (std::is_same_v<M, int AppSettings::*>)
                s.*member = key.rule.apply (static_cast<int> (value));
            else if constexpr (std::is_same_v<M, float AppSettings::*>)
            {
                // A value that isn't a finite number falls back to the row's default before the
                // rule runs. For "gridOpacity" that gives 0.65, whereas a finite 1.7 is clamped to
                // 1.
                const auto d = jsonNumber (value);
                s.*member = key.rule.apply (static_cast<float> (isFinite (d) ? d : key.defaultValue));
            }
            else if constexpr (std::is_same_v<M, double AppSettings::*>)
            {
                const auto d = jsonNumber (value);
                s.*member = key.rule.apply (isFinite (d) ? d : key.defaultValue);
            }
            else if constexpr (std::is_same_v<M, juce::String AppSettings::*>)
                s.*member = value.toString();
            else if constexpr (std::is_same_v<M, Argb AppSettings::*>)
                s.*member = static_cast<Argb> (static_cast<juce::int64> (value) & 0xffffffff);
        },
        key.member);
}

// Looks up the value the build supplies for an online key. buildFileObject() compares against it
// to leave unchanged values out of the file. A new builtText row needs an entry in this list and
// an assignment in the constructor; a member not listed yields an empty string.
juce::String builtValueOf (const KeyInfo& key)
{
    const auto& built = builtInOnlineDefaults();
    using S = juce::String AppSettings::*;
    const std::pair<S, const juce::String*> table[] = {
        { &AppSettings::releaseNotesAddress, &built.releaseNotes }, { &AppSettings::newsAddress, &built.news },
        { &AppSettings::updateCheckAddress, &built.updateCheck },   { &AppSettings::usagePingAddress, &built.usagePing },
        { &AppSettings::downloadPageAddress, &built.downloadPage }, { &AppSettings::downloadSiteName, &built.downloadSiteName },
        { &AppSettings::makerDomains, &built.makerDomains },         { &AppSettings::storageDomain, &built.storageDomain },
    };
    if (const auto* m = std::get_if<S> (&key.member))
        for (const auto& [member, value] : table)
            if (member == *m)
                return *value;
    return {};
}

// Wraps the default in a var of a fitting type, so that a missing key can go through storeValue()
// like one that was read. Numbers stay doubles, and storeValue() converts them: 60.0 becomes the
// int 60.
juce::var defaultVar (const KeyInfo& key)
{
    if (std::holds_alternative<juce::String AppSettings::*> (key.member))
        return juce::String();
    if (std::holds_alternative<bool AppSettings::*> (key.member))
        return key.defaultValue != 0.0;
    return key.defaultValue;
}

// The reverse of storeValue(): it wraps the member's current value for the JSON object. Float and
// colour members are widened first, because juce::var has no constructor that takes a float or an
// unsigned 32-bit value exactly. A row without a member gives a void var.
juce::var memberVar (const AppSettings& s, const KeyInfo& key)
{
    return std::visit (
        [&] (auto member) -> juce::var {
            using M = decltype (member);
            if constexpr (std::is_same_v<M, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<M, float AppSettings::*>)
                return static_cast<double> (s.*member);
            else if constexpr (std::is_same_v<M, Argb AppSettings::*>)
                return static_cast<juce::int64> (s.*member);
            else
                return s.*member;
        },
        key.member);
}

// The absolute-path test comes before the juce::File is used, because juce::File expects an
// absolute path and asserts in debug builds when given a relative one. Empty text and paths to
// plain files give false.
bool isExistingFolder (const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).isDirectory();
}

// The documents folder; the home folder when the system names none.
juce::File documentsFolder()
{
    return platform::getDocumentsOrHomeFolder();
}

juce::File folderToRemember (const juce::File& fileOrFolder)
{
    if (fileOrFolder.isDirectory())
        return fileOrFolder;
    return fileOrFolder.getParentDirectory();
}

// Moves the colour to the front and removes its earlier entry, so picking C from A, B, C gives C,
// A, B. The list is cut to six, the same limit the loader applies.
void addRecentColour (std::vector<Argb>& list, Argb colour)
{
    list.erase (std::remove (list.begin(), list.end(), colour), list.end());
    list.insert (list.begin(), colour);
    if (list.size() > 6)
        list.resize (6);
}

} // namespace

// ---- construction -------------------------------------------------------------------------

AppSettings::AppSettings() : AppSettings (getSettingsFile(), getToolRegistry()) {}

// Fills the online values from the build but doesn't touch the file. These values must be in place
// before loading, because the loader overwrites them only with non-empty text. The registry is
// kept as a pointer and so must outlive this object.
AppSettings::AppSettings (const juce::File& file, ToolRegistry& r) : settingsFile (file), registry (&r)
{
    syncOf (*this, true);
    const auto& built = builtInOnlineDefaults();
    releaseNotesAddress = built.releaseNotes;
    newsAddress = built.news;
    updateCheckAddress = built.updateCheck;
    usagePingAddress = built.usagePing;
    downloadPageAddress = built.downloadPage;
    downloadSiteName = built.downloadSiteName;
    makerDomains = built.makerDomains;
    storageDomain = built.storageDomain;
}

// Loading happens inside the initialiser of the static, so another thread calling at the same time
// waits until the settings are complete. Nothing reached from openForFirstUse() may call
// getInstance(), since entering the initialiser again is undefined behaviour.
AppSettings& AppSettings::getInstance()
{
    static AppSettings& instance = [] () -> AppSettings& {
        static AppSettings settings;
        settings.openForFirstUse();
        return settings;
    }();
    return instance;
}

// Gives an installation its session id. The id is empty when the file is missing, unreadable or
// lacks the key, and it is then saved at once so that the next start finds it. After a damaged
// file this save is also what puts a new one in its place, so loading has to copy the old one
// aside first.
void AppSettings::openForFirstUse()
{
    loadSettings();
    if (sessionId.isEmpty())
    {
        sessionId = juce::Uuid().toString().toLowerCase();
        saveSettings();
    }
}

// ---- load ---------------------------------------------------------------------------------

void AppSettings::copyDamagedFileAside (const juce::String& reason) const
{
    // Never overwrite an earlier copy: settings.json.bad, settings.json.bad2, ...
    auto target = settingsFile.getSiblingFile (settingsFile.getFileName() + ".bad");
    // The first copy ends in ".bad", the next in ".bad2", and the numbering stops at ".bad999".
    for (int n = 2; target.exists() && n < 1000; ++n)
        target = settingsFile.getSiblingFile (settingsFile.getFileName() + ".bad" + juce::String (n));

    // The loop can also end because its numbers ran out, so the name is tested once more before
    // copying.
    if (! target.exists() && settingsFile.copyFileTo (target))
    {
        juce::Logger::writeToLog ("Settings: " + settingsFile.getFullPathName() + " " + reason
                                  + "; kept as " + target.getFileName() + ", defaults in use");
        postStartupNotice ("Settings were reset to the defaults",
                           settingsFile.getFileName() + " could not be read; the old file is kept as "
                               + target.getFullPathName());
    }
    else
    {
        juce::Logger::writeToLog ("Settings: " + settingsFile.getFullPathName() + " " + reason
                                  + " and could not be copied aside; defaults in use");
        postStartupNotice ("Settings were reset to the defaults",
                           settingsFile.getFullPathName() + " could not be read, nor copied aside");
    }
}

// Fills the members from the file. Any failure ends in usable settings: the early returns leave
// the members as they were, and from the table loop on a missing plain key gets its default. A
// damaged file is copied aside with a log entry and a notice for the user, not deleted.
void AppSettings::loadSettings()
{
    // Whatever the outcome, the next save merges against what was read now.
    juce::var fileObject;
    // The destructor records the sync state on each return path below, after the members have
    // their final values. The guard is declared after fileObject and so destroyed before it, which
    // keeps the read reference valid. On the early returns fileObject is still void.
    struct RecordSync
    {
        AppSettings& settings;
        const juce::var& read;
        ~RecordSync()
        {
            auto& sync = syncOf (settings);
            const std::lock_guard<std::mutex> guard (sync.lock);
            sync.merge.recordSync (buildFileObject (settings), read);
        }
    } recordSync { *this, fileObject };

    // An absent file is the normal first start, so there is no notice, just the flag. A folder at
    // that path is treated the same way.
    if (settingsFile == juce::File() || ! settingsFile.exists() || settingsFile.isDirectory())
    {
        settingsFileMissing = true;
        return;
    }

    juce::String text;
    const auto fileRead = platform::readOutsideFileText (settingsFile, platform::kOutsideFileLimit, text);
    if (fileRead.fault == platform::FileReadFault::notRegular)
    {
        // A pipe or a device cannot be copied aside; the next save puts a file in its place.
        juce::Logger::writeToLog ("Settings: " + settingsFile.getFullPathName() + " is " + fileRead.reason()
                                  + "; defaults in use");
        postStartupNotice ("Settings were reset to the defaults",
                           settingsFile.getFullPathName() + " could not be read: " + fileRead.reason());
        return;
    }
    // Unlike a pipe, an oversized file is an ordinary one that can be copied, so it is kept aside
    // before anything replaces it.
    if (fileRead.fault == platform::FileReadFault::tooLarge)
    {
        copyDamagedFileAside ("is " + fileRead.reason());
        return;
    }
    if (text.trim().isEmpty())
    {
        // A file of zero bytes holds nothing worth keeping and leads to the defaults without a
        // notice. One that has bytes but yields only blank text is copied aside.
        if (settingsFile.getSize() > 0)
            copyDamagedFileAside ("could not be read");
        return;
    }

    const auto read = readOutsideJson (text);
    // The switch has no default label, so a compiler that checks enum switches can point out a new
    // JsonFault that isn't handled here.
    switch (read.fault)
    {
        case JsonFault::none: break;
        case JsonFault::notUtf8: copyDamagedFileAside ("is not UTF-8 text"); return;
        case JsonFault::overlongNumber: copyDamagedFileAside ("holds a number too long to read"); return;
        case JsonFault::deepNesting: copyDamagedFileAside ("nests too deep to read"); return;
        case JsonFault::syntax: copyDamagedFileAside ("is not valid JSON (" + read.error + ")"); return;
    }
    const auto& parsed = read.value;
    // The merge gets the values as they stood in the file, not the clamped members, so that it can
    // compare them with later file content.
    fileObject = parsed;

    const auto* object = parsed.getDynamicObject();
    // Valid JSON such as [1, 2] ends up here. There is no return: the loop below then finds no
    // keys, gives the plain ones their defaults, and the rules after it still run.
    if (object == nullptr)
        copyDamagedFileAside ("holds no JSON object");

    // Returns a pointer rather than a copy so that null can stand for a missing key, as distinct
    // from a key whose value is null or empty. The pointer is good as long as parsed is.
    auto present = [object] (const char* name) -> const juce::var* {
        if (object == nullptr || ! object->hasProperty (name))
            return nullptr;
        return &object->getProperty (name);
    };

    for (const auto& key : keyTable())
    {
        const auto* value = present (key.name);
        switch (key.kind)
        {
            case KeyKind::plain:
            case KeyKind::nonEmptyText:
            case KeyKind::recordDefaultsV2:
                storeValue (*this, key, value != nullptr ? *value : defaultVar (key));
                break;

            case KeyKind::path:
            case KeyKind::builtText:
                // A missing or empty value leaves the member alone, so the build's online values
                // from the constructor stay in effect.
                if (value != nullptr && value->toString().isNotEmpty())
                    storeValue (*this, key, *value);
                break;

            case KeyKind::uiScaleChosen:
                // With no such key in the file, a "uiScale" of 125 counts as chosen by the user
                // and 100 does not. This reads the member, which the earlier "uiScale" row has
                // already set and clamped.
                uiScaleChosen = value != nullptr ? static_cast<bool> (*value) : uiScale != 100;
                break;

            case KeyKind::customScanPaths:
            {
                // The folder checks go to the disk and may be slow, so the list is built first and
                // the lock is held only for the assignment. Entries that are not existing absolute
                // folders are dropped.
                juce::StringArray folders;
                if (value != nullptr)
                    if (const auto* array = value->getArray())
                        for (const auto& entry : *array)
                            if (isExistingFolder (entry.toString()))
                                folders.add (entry.toString());
                const std::lock_guard<std::mutex> guard (scanPathsLock);
                customScanPaths = folders;
                break;
            }

            case KeyKind::seenNewsIds:
                seenNewsIds.clear();
                if (value != nullptr)
                    if (const auto* array = value->getArray())
                        for (const auto& entry : *array)
                            seenNewsIds.add (entry.toString());
                break;

            case KeyKind::brushRecentColours:
                brushRecentColours.clear();
                if (value != nullptr)
                    if (const auto* array = value->getArray())
                        for (const auto& entry : *array)
                        {
                            // Counts the colours kept, not the entries read, so skipped zeros
                            // don't use up places.
                            if (brushRecentColours.size() >= 6)
                                break;
                            // Going through int64 lets a colour such as 4278190080 (0xff000000) be
                            // read, which doesn't fit a signed 32-bit int. The mask then keeps its
                            // low 32 bits.
                            const auto colour = static_cast<Argb> (static_cast<juce::int64> (entry) & 0xffffffff);
                            // Zero is not a colour to remember; setBrushColour() leaves it out of
                            // the list too.
                            if (colour != 0)
                                brushRecentColours.push_back (colour);
                        }
                break;

            case KeyKind::themeGridOpacity:
            case KeyKind::themeGridTone:
            {
                auto& map = key.kind == KeyKind::themeGridOpacity ? themeGridOpacity : themeGridTone;
                // Opacity runs from 0 to 1 and tone from -1 to 1, so a stored -3 becomes 0 in the
                // first map and -1 in the second. Values that aren't finite numbers become 0 in
                // both.
                const float lo = key.kind == KeyKind::themeGridOpacity ? 0.0f : -1.0f;
                map.clear();
                if (value != nullptr)
                    if (auto* entries = value->getDynamicObject())
                        for (const auto& entry : entries->getProperties())
                        {
                            const auto v = jsonNumber (entry.value);
                            map[entry.name.toString()] = juce::jlimit (lo, 1.0f, static_cast<float> (isFinite (v) ? v : 0.0));
                        }
                break;
            }

            case KeyKind::synthTierOverrides:
                synthTierOverrides.clear();
                if (value != nullptr)
                    if (auto* entries = value->getDynamicObject())
                        for (const auto& entry : entries->getProperties())
                            synthTierOverrides[entry.name.toString()] = static_cast<int> (entry.value) != 0 ? 1 : 0;
                break;

            case KeyKind::shortcuts:
                // Without the key the registry isn't called at all and keeps the shortcuts it
                // already has.
                if (value != nullptr)
                    registry->loadShortcuts (*value);
                break;

            case KeyKind::modifiers:
                if (value != nullptr)
                    registry->loadModifiers (*value);
                break;
        }
    }

    // Rules that depend on keys read before.
    if (settingsSchemaVersion < 1)
    {
        useSoftwareRenderer = false;
        settingsSchemaVersion = 1;
    }
    // Old files lack this key, so their recording simplification is put back to these values. The
    // writer emits true regardless of the member, so a file saved once no longer takes this
    // branch. The test has to follow the loop, since the rows would otherwise overwrite the three
    // values.
    if (! recordDefaultsV2)
    {
        recordSimplifyMode = 0;
        recordSimplifyStrength = 1.0f;
        recordSimplifyStrengthExpr = 0.75f;
    }

    // These three have no row in the key table: they aren't stored, and a completed load returns
    // them to their starting values.
    recordRawAndSimplified = false;
    cameraShake = 0.0f;
    assignWidthSource = 0;
    // Publishes the loaded offset for readers that use the shared copy instead of the member.
    // saveSettings() does the same after later changes.
    recordOffsetShared.store (recordOffsetMs);
}

// ---- save ---------------------------------------------------------------------------------

namespace
{

// The object the writer emits from the members, its keys in the writer's order.
juce::var buildFileObject (const AppSettings& s)
{
    // The object is reference counted. The Ptr owns it while it is being filled, and the var
    // returned at the end takes its own reference, so it outlives this function.
    juce::DynamicObject::Ptr object (new juce::DynamicObject());

    for (const auto& key : keyTable())
    {
        const juce::Identifier name (key.name);
        switch (key.kind)
        {
            case KeyKind::plain:
            case KeyKind::uiScaleChosen:
                object->setProperty (name, memberVar (s, key));
                break;

            case KeyKind::path:
            case KeyKind::nonEmptyText:
                // The key is left out instead of being written as empty text, so an unset folder
                // or id looks the same as one that was never stored.
                if (memberVar (s, key).toString().isNotEmpty())
                    object->setProperty (name, memberVar (s, key));
                break;

            case KeyKind::builtText:
            {
                // Only the user's own value: a later build's address then still reaches them.
                const auto value = memberVar (s, key).toString();
                if (value.isNotEmpty() && value != builtValueOf (key))
                    object->setProperty (name, value);
                break;
            }

            case KeyKind::recordDefaultsV2:
                // Written as a constant because the member only tells what the file said. By now
                // the loader has already applied the rule that depends on it.
                object->setProperty (name, true);
                break;

            case KeyKind::customScanPaths:
            {
                juce::Array<juce::var> array;
                // Works on a copy taken under scanPathsLock, so the caller must not hold that
                // lock; std::mutex can't be locked twice by one thread.
                for (const auto& path : s.getCustomScanPathsCopy())
                    array.add (path);
                object->setProperty (name, array);
                break;
            }

            case KeyKind::seenNewsIds:
            {
                juce::Array<juce::var> array;
                for (const auto& id : s.seenNewsIds)
                    array.add (id);
                object->setProperty (name, array);
                break;
            }

            case KeyKind::brushRecentColours:
            {
                juce::Array<juce::var> array;
                for (auto colour : s.brushRecentColours)
                    array.add (static_cast<juce::int64> (colour));
                object->setProperty (name, array);
                break;
            }

            case KeyKind::themeGridOpacity:
            case KeyKind::themeGridTone:
            {
                const auto& map = key.kind == KeyKind::themeGridOpacity ? s.themeGridOpacity : s.themeGridTone;
                juce::DynamicObject::Ptr entries (new juce::DynamicObject());
                for (const auto& [theme, v] : map)
                    entries->setProperty (theme, static_cast<double> (v));
                object->setProperty (name, juce::var (entries.get()));
                break;
            }

            case KeyKind::synthTierOverrides:
            {
                juce::DynamicObject::Ptr entries (new juce::DynamicObject());
                for (const auto& [synth, v] : s.synthTierOverrides)
                    entries->setProperty (synth, v != 0 ? 1 : 0);
                object->setProperty (name, juce::var (entries.get()));
                break;
            }

            case KeyKind::shortcuts:
            case KeyKind::modifiers:
            {
                const auto stored = key.kind == KeyKind::shortcuts ? s.getRegistry().writeShortcuts()
                                                                   : s.getRegistry().writeModifiers();
                // A void result means the registry has nothing to store, and the key is then
                // omitted.
                if (! stored.isVoid())
                    object->setProperty (name, stored);
                break;
            }
        }
    }

    return juce::var (object.get());
}

} // namespace

// Returns false when there is no file path or when the temporary file can't be opened, written or
// moved into place. The members keep their new values in that case, and the sync record stays at
// the last successful state, so a later save merges against the right base. The setters ignore the
// result.
bool AppSettings::saveSettings()
{
    // Done before the path check so that the shared offset follows the member even when there is
    // no file to write.
    recordOffsetShared.store (recordOffsetMs);
    if (settingsFile == juce::File())
        return false;

    // Taken before either lock is acquired, so scanPathsLock is already released again when the
    // sync lock is taken.
    const auto own = buildFileObject (*this);

    // Another instance may write the same file: read it again under the lock and keep what that
    // instance changed and this one did not. A file that cannot be read is replaced.
    auto& sync = syncOf (*this);
    // This mutex orders threads that save the same object, while the file lock below is meant for
    // other instances. Both are held to the end of the function, so the reading, merging,
    // replacing and recording form one step.
    const std::lock_guard<std::mutex> guard (sync.lock);
    const platform::ScopedFileLock lock (settingsFile.getParentDirectory(), 2000);
    // Stays void when the file is absent or doesn't parse, so the merge then has no disk content
    // to take over.
    juce::var onDisk;
    if (settingsFile.existsAsFile())
        if (const auto read = readOutsideJson (platform::loadOutsideFileText (settingsFile)); read.fault == JsonFault::none)
            onDisk = read.value;
    const auto merged = sync.merge.merge (own, onDisk, keyNames());
    // Fifteen decimal places are enough for a widened float to survive the trip through text.
    const auto text = juce::JSON::toString (merged, true, 15);

    // Write beside the target and move it over, so an interrupted save never leaves a
    // truncated file behind.
    const juce::TemporaryFile temp (settingsFile, juce::TemporaryFile::useHiddenFile);
    {
        // The inner scope closes the stream before the move below; Windows won't replace or move a
        // file that is still open.
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk())
            return false;
        // The two false arguments select UTF-8 without a byte order mark, and the null pointer
        // leaves the line endings as they are. The loader rejects text that is not UTF-8.
        if (! out.writeText (text, false, false, nullptr))
            return false;
        // Output is buffered, so a full disk may show up only when the buffer is written. The
        // status is therefore checked after the flush.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    if (! temp.overwriteTargetFileWithTemporary())
        return false;
    // Recorded only once the new file is in place. Both objects are kept because they can differ:
    // merged may hold another instance's changes, which are not copied into this object's members.
    sync.merge.recordSync (own, merged);
    return true;
}

// ---- UI scale -----------------------------------------------------------------------------

int& uiScaleScreenLimit()
{
    // The function hands out a reference, so callers set the limit by assigning through it. The
    // initial 200 is the top of the scale range and so restricts nothing.
    static int limit = 200;
    return limit;
}

int& uiScaleChoices()
{
    static int count = 0;
    return count;
}

int& uiScaleWindowLimit()
{
    // Takes the place of the screen limit in a plugin context; see getUiScalePercent(). It too
    // starts at a value that restricts nothing.
    static int limit = 200;
    return limit;
}

// Picks the scale before any screen or window limit. In a plugin context the plugin's own scale
// wins, then a scale the user chose outside it, capped by uiScaleFit, and last uiScaleDefault.
// With no plugin scale, a chosen 150 and a fit of 125 give 125.
int AppSettings::getChosenUiScalePercent() const
{
    int p = uiScale;
    if (pluginContext)
    {
        if (uiScalePlugin >= 0)
            p = uiScalePlugin;
        else if (uiScaleChosen)
            p = juce::jmin (uiScaleFit, uiScale);
        else
            p = uiScaleDefault;
    }
    return juce::jlimit (75, 200, p);
}

// Applies the limit for the current context to the chosen scale without changing what is stored,
// so the choice comes back when the limit rises. A choice of 175 under a limit of 150 gives 150.
// The outer clamp wins over a very low limit: 60 still gives 75.
int AppSettings::getUiScalePercent() const
{
    const int p = getChosenUiScalePercent();
    return juce::jlimit (75, 200, juce::jmin (p, pluginContext ? uiScaleWindowLimit() : uiScaleScreenLimit()));
}

float AppSettings::getUiScale() const
{
    return static_cast<float> (getUiScalePercent()) / 100.0f;
}

// In a plugin context only uiScalePlugin changes, so the scale used elsewhere is untouched.
// Outside one, uiScaleChosen is also set, so that even a deliberate 100 is told apart from the
// default.
void AppSettings::setUiScalePercent (int percent)
{
    percent = juce::jlimit (75, 200, percent);
    if (pluginContext)
        uiScalePlugin = percent;
    else
    {
        uiScale = percent;
        uiScaleChosen = true;
    }
    saveSettings();
}

// ---- setters ------------------------------------------------------------------------------

namespace
{
// Shared by the typed setters. By going through storeValue() it gives a set value the same
// clamping as a loaded one: setting uiScale to 500 stores 200. It doesn't save; that is left to
// the caller.
template <typename T, typename V>
void setMember (AppSettings& s, T AppSettings::*member, const V& value)
{
    const auto* key = findKey (member);
    jassert (key != nullptr);  // only keys of the file have plain setters
    // Release builds have no assertion, so a member without a row is still assigned here, with no
    // rule applied and nothing written to the file for it.
    if (key == nullptr)
        s.*member = value;
    else
        storeValue (s, *key, juce::var (value));
}
} // namespace

// The overloads are chosen by the type of the member pointer. Each stores the value and then
// rewrites the whole file, so frequent changes belong in setSliderValue() with save off.
void AppSettings::set (bool AppSettings::*member, bool value)
{
    setMember (*this, member, value);
    saveSettings();
}

void AppSettings::set (int AppSettings::*member, int value)
{
    setMember (*this, member, value);
    saveSettings();
}

void AppSettings::set (float AppSettings::*member, float value)
{
    // Widened to double because juce::var can't be built from a float without ambiguity.
    setMember (*this, member, static_cast<double> (value));
    saveSettings();
}

void AppSettings::set (double AppSettings::*member, double value)
{
    setMember (*this, member, value);
    saveSettings();
}

void AppSettings::set (juce::String AppSettings::*member, const juce::String& value)
{
    setMember (*this, member, value);
    saveSettings();
}

// With save off only the member changes, and the value reaches the file with the next save,
// whichever setter causes it. The rule from the table applies either way.
void AppSettings::setSliderValue (float AppSettings::*member, float value, bool save)
{
    setMember (*this, member, static_cast<double> (value));
    if (save)
        saveSettings();
}

void AppSettings::setNoteShadingDepth (float v, bool save) { setSliderValue (&AppSettings::noteShadingDepth, v, save); }
void AppSettings::setCameraFollowSmoothing (float v, bool save) { setSliderValue (&AppSettings::cameraFollowSmoothing, v, save); }
// The table's lower bound for this key is 0.05, so a slider at 0 stores 0.05. A value that isn't
// finite stores the default 0.3.
void AppSettings::setBrushSimplify (float v, bool save) { setSliderValue (&AppSettings::brushSimplify, v, save); }
void AppSettings::setRecordSimplifyStrength (float v, bool save) { setSliderValue (&AppSettings::recordSimplifyStrength, v, save); }
void AppSettings::setRecordSimplifyStrengthExpr (float v, bool save) { setSliderValue (&AppSettings::recordSimplifyStrengthExpr, v, save); }

void AppSettings::setCameraShakeAmount (float value, bool save)
{
    // cameraShake has no row in the key table, so the range and the check for NaN or infinity are
    // applied here instead of through setMember().
    cameraShake = std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
    if (save)
        saveSettings();
}

void AppSettings::setBrushColour (Argb colour)
{
    brushColour = colour;
    // Zero can be set as the brush colour but doesn't enter the recent list, which matches the
    // loader.
    if (colour != 0)
        addRecentColour (brushRecentColours, colour);
    saveSettings();
}

void AppSettings::setGridOpacity (const juce::String& themeName, float value)
{
    // The check for finite values comes first because a clamp lets NaN through. A NaN ends as 0
    // here, not as the table's default.
    value = std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
    themeGridOpacity[themeName] = value;
    // The general opacity follows the theme last changed, so both keys carry the new value in the
    // file.
    gridOpacity = value;
    saveSettings();
}

void AppSettings::setGridTone (const juce::String& themeName, float value)
{
    // Only the theme's own entry is set; there is no general tone member as there is for opacity.
    // A 1.5 is held as 1 and NaN as 0.
    themeGridTone[themeName] = std::isfinite (value) ? juce::jlimit (-1.0f, 1.0f, value) : 0.0f;
    saveSettings();
}

void AppSettings::setStampAuditionKey (const juce::String& text)
{
    // Assigned directly, which equals going through the table, since this key has no rule.
    stampAuditionKey = text;
    saveSettings();
}

void AppSettings::markMidiInputsChosen()
{
    midiInputsChosen = true;
    saveSettings();
}

void AppSettings::setAssignWidthSource (int value)
{
    // No row in the table covers this member, so the range 0 to 3 is enforced here: 7 becomes 3. A
    // completed load sets it back to 0.
    assignWidthSource = juce::jlimit (0, 3, value);
    saveSettings();
}

void AppSettings::setCustomScanPaths (const juce::StringArray& folders)
{
    {
        // The lock must end before saveSettings(), which reads the list through
        // getCustomScanPathsCopy() and locks the same mutex. Holding it across the call would
        // block the thread on itself.
        const std::lock_guard<std::mutex> guard (scanPathsLock);
        customScanPaths = folders;
    }
    saveSettings();
}

// Returns a copy so that the caller can walk the list without the lock while another thread
// replaces it.
juce::StringArray AppSettings::getCustomScanPathsCopy() const
{
    const std::lock_guard<std::mutex> guard (scanPathsLock);
    return customScanPaths;
}

// ---- remembered folders -------------------------------------------------------------------

juce::File AppSettings::getBrowseStartFolder() const
{
    // The remembered folder may have been removed or be on a drive that is gone, so it is tested
    // on each call.
    if (isExistingFolder (lastBrowseDirectory))
        return juce::File (lastBrowseDirectory);
    // A chooser given a folder that is not there shows its name as a file to open.
    for (const auto& folder : { documentsFolder(), juce::File::getSpecialLocation (juce::File::userHomeDirectory) })
        if (isExistingFolder (folder.getFullPathName()))
            return folder;
    // An empty File tells the caller that there is no folder to start in.
    return {};
}

// Tries the remembered folder, then a "Sketches" folder inside the application's folder in the
// documents, then the documents and last the home folder. The result is an empty File if none of
// them exists. Calling this can create the "Sketches" folder.
juce::File AppSettings::getSketchesStartFolder() const
{
    if (isExistingFolder (lastSketchDirectory))
        return juce::File (lastSketchDirectory);

    const auto documents = documentsFolder();
    const auto sketches = documents.getChildFile (platform::applicationFolderName).getChildFile ("Sketches");
    // The result of the creation is not looked at; the test that follows covers a folder that was
    // already there, one just made and a failure alike.
    sketches.createDirectory();
    if (sketches.isDirectory())
        return sketches;
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return documents.isDirectory() ? documents : home.isDirectory() ? home : juce::File();
}

void AppSettings::setLastSketchDirectory (const juce::File& fileOrFolder)
{
    // Accepts the sketch file itself as well as a folder, so /work/a.sketch is remembered as
    // /work.
    lastSketchDirectory = folderToRemember (fileOrFolder).getFullPathName();
    saveSettings();
}

void AppSettings::setLastBrowseDirectory (const juce::File& fileOrFolder)
{
    lastBrowseDirectory = folderToRemember (fileOrFolder).getFullPathName();
    saveSettings();
}

// ---- folders ------------------------------------------------------------------------------

juce::File getAppDataFolder()
{
    return platform::getApplicationDataFolder();
}

// Creates the data folder if needed, so the first save has somewhere to write. Without a data
// folder the result is an empty File, with which loadSettings() reports the file as missing and
// saveSettings() returns false.
juce::File getSettingsFile()
{
    const auto folder = getAppDataFolder();
    if (folder == juce::File())
        return {};
    folder.createDirectory();
    return folder.getChildFile ("settings.json");
}

// Only names the folder and, unlike getSettingsFile(), creates nothing, so a caller that writes
// there must make it first.
juce::File getAutosavesFolder()
{
    const auto folder = getAppDataFolder();
    if (folder == juce::File())
        return {};
    return folder.getChildFile ("Autosaves");
}

juce::File getSketchesFolder()
{
    // Goes through the shared instance, so the first call may load the settings and, when there is
    // no session id, write them.
    return AppSettings::getInstance().getSketchesStartFolder();
}

} // namespace tq
