#pragma once

// Adds an audio take (a transcribed file or a voice take) at a beat as a scan layer of the
// roll, the way transcribing with spectrogram scanning on does.

#include <juce_core/juce_core.h>

#include <functional>

namespace tq
{

class PianoRollEditor;
class ScanLayerList;
class SpectralAnalyzer;

// A file to scan as a layer and how.
struct ScanLayerFile
{
    juce::String path;
    juce::String name;        // empty: the file's name
    int kind = 0;             // as ScanLayerList::Layer's
    bool replaceActive = false;
    bool ownsFile = false;    // a render of the program's own, deleted with its layer (or when refused)
    double audioBpm = -1.0;
    int channel = 0, fftDetail = 4;
    double sectionStart = -1.0, sectionEnd = -1.0;
};

// Adds a layer of the file to the list, made active (the list's first also opens the scan
// panel's look tab next time), and returns its analyser for the caller to load; null when the
// file is missing or the list is full with no active layer to replace (`*full` set, an owned
// file deleted). `replacing` is told the active layer's id before that layer goes.
SpectralAnalyzer* addScanLayerToList (ScanLayerList& list, const ScanLayerFile& file, bool* full = nullptr,
                                      const std::function<void (int replacedId)>& replacing = {});
// A take (a transcribed file or a voice take) as a layer of the list, the way addTakeAsScanLayer
// adds it to a roll's, loading at once; false when it was not added.
bool addTakeToScanLayers (ScanLayerList& list, const juce::File& take, double sketchTempo, double atBeat);

// The take follows the sketch tempo (120 when not positive) at 512-point detail, mono, whole
// file; false when the roll has no layer list, the file is missing or the list is full.
bool addTakeAsScanLayer (PianoRollEditor& roll, const juce::File& take, double sketchTempo, double atBeat);

} // namespace tq
