#pragma once

// The framework's standalone plug-in holder and window, as the standalone program uses them.
// Include this rather than the framework header so that every file sees the holder's inline
// functions with the same settings.

#ifndef JucePlugin_Build_Standalone
 #define JucePlugin_Build_Standalone 1
#endif
#ifndef JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP
 #define JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP 1
#endif

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
