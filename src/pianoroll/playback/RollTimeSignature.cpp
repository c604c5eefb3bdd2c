// Time-signature changes by hand and from the host: applied only while nothing plays.

#include "pianoroll/core/PianoRollEditor.h"

#include "model/TimeSignature.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

bool PianoRollEditor::isProcessorPlaying() const
{
    return processor != nullptr && (processor->ownTransportPlaying.load() || processor->isHostPlaying());
}

bool PianoRollEditor::applyTimeSignature (int numerator, int denominator, bool fromHost)
{
    if (processor == nullptr || ! isValidTimeSignature (numerator, denominator))
        return false;
    if (numerator == timeSigNumerator && denominator == timeSigDenominator)
        return true;
    if (! isProcessorPlaying())
    {
        processor->setTimeSignature (numerator, denominator);
        // A meter chosen by hand ends following the host.
        if (! fromHost)
            processor->timeSigFollowHost.store (false);
        timeSigNumerator = numerator;
        timeSigDenominator = denominator;
        repaint();
        return true;
    }
    if (fromHost)
        showHint ("Host changed to " + juce::String (numerator) + "/" + juce::String (denominator)
                      + " - applies when playback stops.",
                  4000);
    else
        showHint ("Time signature applies when playback stops.", 4000);
    return false;
}

void PianoRollEditor::followHostTimeSignature()
{
    if (processor == nullptr || ! processor->timeSigFollowHost.load())
        return;
    const auto packed = processor->block.published.hostTimeSignature.load();
    if (packed == 0)
        return;
    const auto host = unpackTimeSignature (packed);
    if ((host.numerator == timeSigNumerator && host.denominator == timeSigDenominator) || isProcessorPlaying())
        return;
    applyTimeSignature (host.numerator, host.denominator, true);
}

} // namespace tq
