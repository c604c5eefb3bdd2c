#pragma once

// The voice input the processor owns: the recorder that captures voice and audio input, and
// inert stand-ins of the voice engine settings and the calibration profile.

#include "voice/capture/InputRecorder.h"

namespace tq
{

struct VoiceEngineSettings
{
};

struct VoiceProfile
{
};

}  // namespace tq
