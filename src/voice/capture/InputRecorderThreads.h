#pragma once

// The recorder's two worker threads. Both poll: the audio side never wakes a thread, since
// signalling an event takes a lock.

#include "voice/capture/InputRecorder.h"

namespace tq
{

class InputRecorder::AnalysisThread : public juce::Thread
{
public:
    explicit AnalysisThread(InputRecorder& r) : juce::Thread("Tonquill Voice Analysis"), recorder(r) {}
    ~AnalysisThread() override { stopThread(2000); }
    void run() override { recorder.runAnalysis(*this); }

private:
    InputRecorder& recorder;
};

class InputRecorder::RecWriterThread : public juce::Thread
{
public:
    explicit RecWriterThread(InputRecorder& r) : juce::Thread("Tonquill Rec Writer"), recorder(r) {}
    ~RecWriterThread() override { stopThread(2000); }
    void run() override
    {
        while (!threadShouldExit())
        {
            if (!recorder.takeWriterHeld.load())
                recorder.drainTakeFifo();
            wait(5);
        }
    }

private:
    InputRecorder& recorder;
};

}  // namespace tq
