#pragma once

// Helpers of the Audio Send tests.

#include "platform/SharedMemory.h"
#include "platform/VoiceBus.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tq::test
{

// The Audio Send opens the real bus names ("TonquillVoiceBus_A".."H"), and ctest runs test
// cases in parallel processes: every test that touches them holds this lock, and starts
// from fresh buses. The buses are one set for the user on the whole machine, whatever a
// process's TMPDIR, so the lock lies beside them in /dev/shm.
class RealBusesLock
{
public:
    RealBusesLock()
    {
        const juce::File shm ("/dev/shm");
        const auto path = (shm.isDirectory() ? shm : juce::File ("/tmp"))
                              .getChildFile ("tq-voicebus-tests." + juce::String (static_cast<juce::uint64> (::geteuid())) + ".lock");
        fd = ::open (path.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            while (::flock (fd, LOCK_EX) != 0 && errno == EINTR) {}

        for (int i = 0; i < 8; ++i)
            platform::SharedMemory::remove (voicebus::busName (i));
    }

    ~RealBusesLock()
    {
        for (int i = 0; i < 8; ++i)
            platform::SharedMemory::remove (voicebus::busName (i));
        if (fd >= 0)
            ::close (fd);
    }

    RealBusesLock (const RealBusesLock&) = delete;
    RealBusesLock& operator= (const RealBusesLock&) = delete;

private:
    int fd = -1;
};

// The Audio Send's state as a host stores it.
inline juce::MemoryBlock makeSendState (const juce::String& attributes, const juce::String& root = "TonquillFX")
{
    const auto xml = juce::parseXML ("<" + root + " " + attributes + "/>");
    juce::MemoryBlock block;
    if (xml != nullptr)
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

} // namespace tq::test
