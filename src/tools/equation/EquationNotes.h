#pragma once

// Sampling a compiled equation into notes: one short note per step ("Notes") or one gliding
// note per continuous piece of the curve ("Glide"); and the built-in example equations.

#include "model/NoteData.h"

#include <functional>
#include <string>
#include <vector>

namespace tq
{

namespace EquationGen
{

struct Settings
{
    std::string text = "sin(x)";
    double a = 1.0, b = 1.0, c = 1.0, d = 1.0;
    double xFrom = -6.283185307179586;
    double xTo = 6.283185307179586;
    double startBeat = 0.0;
    double lengthBeats = 16.0;     // more than 0, at most 4096
    bool notesMode = false;        // true: one note per step; false: glide pieces
    double stepBeats = 0.5;        // notes mode; raised to 1/64 when smaller
    bool spanFit = true;           // fit the value range into pitchSpan
    double pitchSpan = 12.0;
    double semitonesPerY = 1.0;    // without spanFit
    double centrePitch = 60.0;
    double clipPastSpan = 12.0;    // the pitch window reaches this far beyond the span
    double breakAtJumps = 1.0;     // semitones; 0 or less: never break at jumps
    int snapMode = 0;              // 0 off, 1 semitones, 2 the snap function
    int velocity = 100;
    bool beatsOctaves = false;     // x counts beats from xFrom
};

}  // namespace EquationGen

struct EquationNotes
{
    std::vector<NoteData> notes;
    std::string message;     // compile error, refusal or notice; empty on success
    double valueLow = 0.0;   // 5th and 95th percentile of the finite sampled values
    double valueHigh = 0.0;
};

// Snaps a pitch (snap mode 2); an empty function leaves pitches unchanged.
using EquationPitchSnap = std::function<double(double)>;

inline constexpr int kEquationMaxNotes = 4096;
inline constexpr double kEquationMaxBeats = 4096.0;

EquationNotes equationToNotes(const EquationGen::Settings& settings, const EquationPitchSnap& snap);

struct EquationExample
{
    std::string name;
    std::string text;
    double a = 1.0, b = 1.0;
    double xFrom = 0.0, xTo = 0.0;
    bool beatsOctaves = false;
    double lengthBeats = 0.0;  // 0 keeps the current length
    bool notesMode = false;
};

// The built-in examples, built once.
const std::vector<EquationExample>& getEquationExamples();

// Takes an example's equation, parameters and range; an example in beats and octaves also sets
// that mapping, its length and mode, and (unless keepSnap) the snap that goes with the mode.
void applyEquationExample(EquationGen::Settings& settings, const EquationExample& example, bool keepSnap);

}  // namespace tq
