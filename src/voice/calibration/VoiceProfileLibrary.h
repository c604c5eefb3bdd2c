#pragma once

// The current voice profile on disk ("VoiceProfile.xml"), the library of named profiles (".tvc",
// also ".xml"), the five factory voices, and pushing a profile into the recorder and tracker.
// Message thread only; engine values are written with single atomic stores.

#include "voice/engine/VoiceProfile.h"
#include "voice/presets/VoicePreset.h"

#include <juce_core/juce_core.h>

namespace tq
{

class InputRecorder;
class VoiceTracker;

// The current profile and the engine it drives (the editor holds all three).
struct VoiceProfileTarget
{
    VoiceProfile& profile;
    InputRecorder& recorder;
    VoiceTracker& tracker;
};

// documents/Tonquill/Voice Profiles, created when missing (the presets folder is the presets' own).
juce::File getVoiceProfilesFolder();
// "VoiceProfile.xml" in the presets folder.
juce::File getVoiceProfileFile();
// The library file of a name: ".tvc" when it exists, else ".xml" when it exists, else ".tvc".
// Empty when the name is not a plain file name inside the library folder.
juce::File resolveVoiceProfileFile (const juce::String& name);
// Library names: ".tvc" then ".xml" files, one entry per name, natural order ignoring case.
juce::StringArray listVoiceProfiles();

// The name a file gets: illegal characters removed, at most 128 characters, trimmed.
juce::String legalVoiceProfileName (const juce::String& name);

// Profile XML text: declaration, CR LF, wrap 60.
juce::String voiceProfileXmlText (const VoiceProfile& profile);
// Written through a temporary sibling; false when any step fails.
bool writeVoiceProfileFile (const VoiceProfile& profile, const juce::File& file);
// A fresh profile read from a "VoiceProfile" document; false for a missing, corrupt or foreign file.
bool readVoiceProfileFile (const juce::File& file, VoiceProfile& out);

bool saveCurrentVoiceProfile (const VoiceProfile& profile);
bool loadVoiceProfileFile (VoiceProfileTarget target, const juce::String& name);
bool saveVoiceProfileAs (VoiceProfile& profile, const juce::String& name);
bool deleteVoiceProfile (const juce::String& name);
// Start-up: reads "VoiceProfile.xml"; its library twin wins when it loads; else it is applied.
void restoreVoiceProfile (VoiceProfileTarget target);

// Factory voices, ids 1..5 (clamped).
constexpr int numFactoryVoices = 5;
juce::String factoryVoiceName (int id);
VoiceProfile makeFactoryVoiceProfile (int id);

// The formant range and brightness curve a profile gives the analyser.
struct VoiceFormantSettings
{
    float f1Min = 250.0f, f1Max = 900.0f, f2Min = 700.0f, f2Max = 2500.0f;
    float darkF2 = 700.0f, brightF2 = 2500.0f, darkBrightness = 0.0f, brightBrightness = 1.0f;
};
VoiceFormantSettings formantSettingsFor (const VoiceProfile& profile);

// Pushes the profile into the engine: formant range and curve, trusted pitch range, vowel
// anchors, vowel templates; gates and loudness only with a level chain, the gain only while
// Auto-Gain is off.
void applyVoiceProfile (VoiceProfileTarget target);

} // namespace tq
