// Every note name the program shows carries the octave the roll's keys show: middle C is C5.

#include "editor/header/MetronomePopup.h"
#include "instruments/panels/PanelDisplay.h"
#include "model/ScaleTable.h"
#include "pianoroll/core/RollNaming.h"
#include "pianoroll/paint/PitchReadout.h"
#include "tools/dialogs/KeyboardMidiDialog.h"
#include "tuning/Tuning.h"
#include "voice/calibration/CalibrationState.h"
#include "voice/panel/VoicePanelText.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

TEST (NoteNamesAgree, EveryFormatterNamesANoteAsTheRollsKeysDo)
{
    const ScaleInfo noKey;
    EXPECT_EQ (noteNameInKey (noKey, 74, 0), "D6");
    for (const int note : { 74, 60, 69, 61, 0, 11, 127 })
    {
        const auto roll = noteNameInKey (noKey, note, 0);
        SCOPED_TRACE (roll);
        if (note > 0)  // the voice panel's PITCH card: "--" without a pitch
        {
            EXPECT_EQ (pitchHeaderText (static_cast<float> (note), -1.0f), roll);
            EXPECT_EQ (pitchHeaderText (-1.0f, static_cast<float> (note)), roll);
        }
        EXPECT_EQ (voiceNoteName (note), roll);  // the pitch lane, the triggers, the range tip
        EXPECT_EQ (calibrationNoteName (note), roll);
        EXPECT_EQ (panelNoteName (note), roll);
        EXPECT_EQ (getMidiNoteName (note), roll);
        EXPECT_EQ (midiClickNoteName (note), roll);
        EXPECT_EQ (noteNameWithOctave (note), roll);
        EXPECT_EQ (PitchReadout::label (note, 1.5), roll + "  1.50b");
    }
    EXPECT_EQ (pitchHeaderText (74.12f, -1.0f), "D6 +12c");
}

} // namespace
} // namespace tq
