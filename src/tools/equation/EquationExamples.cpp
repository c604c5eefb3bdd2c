// The built-in example equations offered by the Equation dialog.

#include "tools/equation/EquationNotes.h"

#include <algorithm>

namespace tq
{

// Holds a fixed table of example equations with matching settings, and copies a chosen one into
// the generator's settings. The table is built on the first call, and later calls return the same
// vector, so references to its entries stay valid while the program runs. Entries in beats mode
// read y as octaves and x as beats, while the others are drawn over their own x range and fitted
// to the pitch span.
const std::vector<EquationExample>& getEquationExamples()
{
    // name, text, a, b, x from, x to, beats mode, length in beats (0 keeps it), notes mode
    static const std::vector<EquationExample> examples {
        { "Sine",
          "sin(a*x)",
          1.0, 1.0, -6.283185307179586, 6.283185307179586, false, 0.0, false },
        { "Tan storm",
          "tan(x^2/b)",
          1.0, 3.0, -6.0, 6.0, false, 0.0, false },
        { "Broken saw",
          "x mod 4 < 2 ? sqrt(|x|)/2 - 1 : (x^2+1)/(3x)",
          1.0, 1.0, -12.0, 4.0, false, 0.0, false },
        { "Staircase",
          "floor(x)",
          1.0, 1.0, -4.0, 4.0, false, 0.0, false },
        { "Spiral",
          "x*sin(a*x)",
          3.0, 1.0, -6.0, 6.0, false, 0.0, false },
        { "808 Kicks",
          "y = K(x mod 1)\nK(d) = 4.4e^(-11d) - 2.3",
          1.0, 1.0, 0.0, 0.0, true, 8.0, false },
        { "Jersey Club",
          "y = { K(u mod 1) if u < 2.75,  K(u - 2.75) if u < 3.5,  K(u - 3.5) otherwise }\nu = x mod 4\nK(d) = 4.6e^(-12d) - 2.3",
          1.0, 1.0, 0.0, 0.0, true, 16.0, false },
        { "Hardtekk",
          "y = { K(2x mod 1) if floor(x) mod 4 = 3,  K(x mod 1) if x mod 1 < 1/2,  -1.3 otherwise }\nK(d) = 4.6e^(-12d) - 2.3",
          1.0, 1.0, 0.0, 0.0, true, 16.0, false },
        { "Phonk 808",
          "y = { -1.6 + 1.8(u - 3.5) if u >= 3.5,  3e^(-5(x mod 2)) - 1.6 + w otherwise }\nu = x mod 4\nw = 0.04 sin(12 pi x)",
          1.0, 1.0, 0.0, 0.0, true, 16.0, false },
        { "Psy Bass",
          "y = { K(x mod 1) if x mod 1 < 1/4,  -1.15 if (4x mod 1) < 0.6 }\nK(d) = 4.5e^(-12d) - 2.2",
          1.0, 1.0, 0.0, 0.0, true, 16.0, false },
        { "Acid Line",
          "y = -1 + m(2)/4 + m(4) * m(1) + m(8)/12\nm(k) = floor(k x) mod 2",
          1.0, 1.0, 0.0, 0.0, true, 16.0, false },
        { "Trance Arp",
          "y = 0.5 + (7m + 12h(1 - m))/12 - (floor(x/4) mod 2)/4\nn = floor(4x),  m = n mod 2,  h = floor((n mod 4)/2)\ndefined for (4x mod 1) < 0.7",
          1.0, 1.0, 0.0, 0.0, true, 16.0, false },
        { "Build-Up",
          "y = 1.2 - 2(p mod 1) + x/8\np = x^2/16",
          1.0, 1.0, 0.0, 0.0, true, 16.0, false },
        { "Phonk Melody",
          "y = c[floor(2x) mod 16]/12\nc = (0, 3, 7, 3, 12, 10, 7, 5, 0, 3, 7, 10, 8, 7, 3, 2)",
          1.0, 1.0, 0.0, 0.0, true, 16.0, true },
    };
    return examples;
}

void applyEquationExample(EquationGen::Settings& s, const EquationExample& e, bool keepSnap)
{
    s.text = e.text;
    s.a = e.a;
    s.b = e.b;
    // In beats mode the sampler starts at xFrom and does not read xTo, so entries with 0 for both
    // are not an empty range.
    s.xFrom = e.xFrom;
    s.xTo = e.xTo;
    if (e.beatsOctaves)
    {
        // One unit of y is one octave: y = -1 lies 12 semitones below the centre pitch.
        s.semitonesPerY = 12.0;
        s.beatsOctaves = true;
        s.spanFit = false;
        // Only widens the window, to at least five octaves on either side of the centre; a larger
        // setting is kept.
        s.clipPastSpan = std::max(60.0, s.clipPastSpan);
        if (e.lengthBeats > 0.0)
            s.lengthBeats = e.lengthBeats;
        s.notesMode = e.notesMode;
        // Snap mode 1 rounds to whole semitones, which suits separate notes, while mode 0 leaves
        // glides smooth.
        if (!keepSnap)
            s.snapMode = e.notesMode ? 1 : 0;
    }
    else
    {
        // Length, notes mode and snapping keep the user's settings in this branch.
        s.beatsOctaves = false;
        s.spanFit = true;
    }
}

}  // namespace tq
