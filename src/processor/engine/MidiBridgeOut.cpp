/*
 * Moves MIDI off the audio callback into a ring and sends it to a port from a separate thread,
 * thinning dense controller streams on the way. push filters echoes and writes to the ring or the
 * overflow record; run wakes and calls servicePass, which hands each waiting message to
 * pushMessage to be sent or parked. coalesceKey gives a message its place in the park table, while
 * isImmediate and minIntervalFor decide whether and how long it waits. Opening a sink begins by
 * closing the current one, so the ring and park table start empty for each port.
 */
#include "processor/engine/MidiBridgeOut.h"

#include <cstring>
#include <thread>

namespace tq
{

namespace
{

class PortSink : public MidiBridgeOut::Sink
{
public:
    explicit PortSink(std::unique_ptr<juce::MidiOutput> p) : port(std::move(p)) {}
    void send(const juce::MidiMessage& m) override { port->sendMessageNow(m); }
    void discardPending() override { port->clearAllPendingMessages(); }

private:
    std::unique_ptr<juce::MidiOutput> port;
};

bool isPacableController(const juce::MidiMessage& m) noexcept
{
    // The key test is needed as well: isImmediate gives false for a clock byte (0xF8), which has
    // no slot in the park table.
    return MidiBridgeOut::coalesceKey(m) >= 0 && !MidiBridgeOut::isImmediate(m);
}

}  // namespace

std::unique_ptr<MidiBridgeOut::Sink> MidiBridgeOut::makePortSink(std::unique_ptr<juce::MidiOutput> port)
{
    return std::make_unique<PortSink>(std::move(port));
}

MidiBridgeOut::MidiBridgeOut() : juce::Thread("Tonquill MIDI out")
{
    clock = [] { return juce::Time::getMillisecondCounter(); };
}

MidiBridgeOut::~MidiBridgeOut()
{
    // The thread uses the members below, so it has to end before they are destroyed.
    closePort();
}

int MidiBridgeOut::coalesceKey(const juce::MidiMessage& m) noexcept
{
    if (m.getRawDataSize() < 2)
        return -1;
    const auto status = m.getRawData()[0];
    const int channel = status & 0x0f;
    switch (status & 0xf0)
    {
        // Controller 74 with channel bits 2 gives 2 * 131 + 74 = 336. A controller message without
        // its value byte gets no key, so minIntervalFor can read byte 1 of whatever has one.
        case 0xB0: return m.getRawDataSize() >= 3 ? channel * kKeysPerChannel + (m.getRawData()[1] & 0x7f) : -1;
        case 0xE0: return channel * kKeysPerChannel + 128;
        case 0xD0: return channel * kKeysPerChannel + 129;
        default: return -1;
    }
}

bool MidiBridgeOut::isImmediate(const juce::MidiMessage& m) noexcept
{
    if (m.getRawDataSize() < 1)
        return true;
    const auto status = m.getRawData()[0];
    if (status < 0xA0)
        return true;
    switch (status & 0xf0)
    {
        case 0xA0:
        case 0xC0:
            return true;
        case 0xB0:
        {
            if (m.getRawDataSize() < 2)
                return true;
            const int cc = m.getRawData()[1] & 0x7f;
            // Data entry, controllers 32 to 69, the parameter selectors 98 to 101 and the channel
            // mode messages depend on order or on each value arriving, so replacing one by a newer
            // value would change the result.
            return cc == 6 || (cc >= 32 && cc <= 69) || (cc >= 98 && cc <= 101) || cc >= 120;
        }
        default:
            break;
    }
    return status == 0xFA || status == 0xFC || status == 0xF0;
}

std::uint32_t MidiBridgeOut::minIntervalFor(const juce::MidiMessage& m, std::uint32_t base) noexcept
{
    const auto status = m.getRawData()[0] & 0xf0;
    if (status == 0xE0)
        return base;
    // At rate 100 the base is 10 ms: pitch bend may go every 10 ms, channel pressure and
    // controller 74 every 20 ms, the other controllers every 40 ms.
    if (status == 0xD0 || (status == 0xB0 && (m.getRawData()[1] & 0x7f) == 74))
        return 2 * base;
    return 4 * base;
}

bool MidiBridgeOut::openPort(const juce::String& name)
{
    // Closing comes before the name is looked at, so a failed open leaves the bridge closed and
    // not on its former port.
    closePort();
    if (name.isEmpty())
        return true;
    for (const auto& device : juce::MidiOutput::getAvailableDevices())
    {
        if (device.name != name)
            continue;
        auto port = juce::MidiOutput::openDevice(device.identifier);
        if (port == nullptr)
            return false;
        openSink(std::make_unique<PortSink>(std::move(port)), name, true);
        return true;
    }
    return false;
}

void MidiBridgeOut::openSink(std::unique_ptr<Sink> sink, const juce::String& name, bool startBridgeThread)
{
    closePort();
    output = std::move(sink);
    {
        const juce::SpinLock::ScopedLockType lock(nameLock);
        deviceName = name;
    }
    parkedFlags.fill(0);
    // With lastSent at 0 the first value of a controller goes out at once, unless the clock itself
    // still reads less than the interval.
    lastSent.fill(0);
    outputOpen.store(output != nullptr);
    if (startBridgeThread && output != nullptr)
    {
        const juce::ScopedLock sl(startLock);
        if (!isThreadRunning())
            startThread(juce::Thread::Priority::high);
    }
}

void MidiBridgeOut::closePort()
{
    if (isThreadRunning())
    {
        // The thread calls into output without a lock, so it must have stopped before the sink is
        // released below. The signal cuts its wait short.
        signalThreadShouldExit();
        wake.signal();
        stopThread(500);
    }
    // Cleared before resetRing, so that a push starting from here on turns back and the reset
    // waits for at most the one already inside.
    outputOpen.store(false);
    if (output != nullptr)
    {
        output->discardPending();
        output.reset();
    }
    {
        const juce::SpinLock::ScopedLockType lock(nameLock);
        deviceName = {};
    }
    resetRing();
}

void MidiBridgeOut::resetRing() noexcept
{
    // Wait for a push that passed its open test before the port was closed.
    while (pushGuard.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
    fifo.reset();
    // Note ends remembered for the old port must not be sent to the next one.
    if (overflow.pending())
        overflow.take();
    pushGuard.clear(std::memory_order_release);
}

juce::String MidiBridgeOut::getPortName() const
{
    const juce::SpinLock::ScopedLockType lock(nameLock);
    return deviceName;
}

int MidiBridgeOut::numWaiting() const noexcept
{
    return fifo.getNumReady();
}

void MidiBridgeOut::push(const juce::MidiBuffer& out, const juce::MidiBuffer& incoming) noexcept
{
    if (!outputOpen.load(std::memory_order_acquire) || out.isEmpty())
        return;
    if (pushGuard.test_and_set(std::memory_order_acquire))
        return;  // the port is being closed
    // Tested again under the guard, because the port may have closed between the first test and
    // taking the guard.
    if (outputOpen.load(std::memory_order_acquire))
    {
        const bool suppressEchoes = !passthrough.load(std::memory_order_relaxed);
        for (const auto event : out)
        {
            if (suppressEchoes)
            {
                bool echo = false;
                for (const auto in : incoming)
                {
                    // Only the bytes are compared, not the sample positions, so one incoming
                    // message holds back every identical message of the block.
                    if (in.numBytes == event.numBytes && std::memcmp(in.data, event.data, static_cast<size_t>(event.numBytes)) == 0)
                    {
                        echo = true;
                        break;
                    }
                }
                if (echo)
                {
                    echoCount.fetch_add(1, std::memory_order_relaxed);
                    continue;
                }
            }

            const auto message = event.getMessage();
            const int free = fifo.getFreeSpace();
            // With 1024 or fewer free slots pacable controllers are refused while notes still get
            // in; the last slots are thus kept for messages that cannot be replaced by a later
            // value.
            if (free <= 0 || (free <= kControllerReserve && isPacableController(message)))
            {
                // The overflow record is asked only when the ring is full. What it does not accept
                // counts as dropped, and so does a controller refused by the reserve.
                if (!(free <= 0 && overflow.add(message)))
                    droppedCount.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            int start1, size1, start2, size2;
            fifo.prepareToWrite(1, start1, size1, start2, size2);
            ring[static_cast<size_t>(start1)] = message;
            fifo.finishedWrite(1);
        }
    }
    pushGuard.clear(std::memory_order_release);
    wake.signal();
}

void MidiBridgeOut::pushMessage(const juce::MidiMessage& m, std::uint32_t nowMs, bool pacing, std::uint32_t base)
{
    if (output == nullptr)
        return;
    const int key = coalesceKey(m);
    if (!pacing || key < 0 || isImmediate(m))
    {
        output->send(m);
        return;
    }
    const auto k = static_cast<size_t>(key);
    // Unsigned subtraction stays right when the millisecond counter wraps: last sent 10 ms before
    // the wrap and now at 4 gives 14.
    if (nowMs - lastSent[k] < minIntervalFor(m, base))
    {
        parked[k] = m;
        parkedFlags[k] = 1;
        return;
    }
    output->send(m);
    lastSent[k] = nowMs;
    // The value just sent is newer than a parked one, so the parked one must not follow it.
    parkedFlags[k] = 0;
}

void MidiBridgeOut::servicePass(std::uint32_t nowMs)
{
    const int r = rate.load();
    const bool pacing = r > 0;
    // A rate above 1000 gives base 0; every interval is then 0 and nothing is parked.
    const std::uint32_t base = pacing ? static_cast<std::uint32_t>(1000 / r) : 0u;

    NoteEndOverflow::Taken taken;
    const bool hadOverflow = overflow.pending();
    // Taken before the ring is read: taken afterwards, it could hold the end of a note whose
    // note-on entered the ring after the read, and the end would go out first.
    if (hadOverflow)
        taken = overflow.take();

    int start1, size1, start2, size2;
    // The waiting messages form two runs when they wrap past the end of the ring; the second run
    // is the newer one.
    fifo.prepareToRead(fifo.getNumReady(), start1, size1, start2, size2);
    for (int i = 0; i < size1; ++i)
        pushMessage(ring[static_cast<size_t>(start1 + i)], nowMs, pacing, base);
    for (int i = 0; i < size2; ++i)
        pushMessage(ring[static_cast<size_t>(start2 + i)], nowMs, pacing, base);
    fifo.finishedRead(size1 + size2);

    if (hadOverflow)
        NoteEndOverflow::forEach(taken, [&](const juce::MidiMessage& m) { pushMessage(m, nowMs, pacing, base); });

    if (!pacing || output == nullptr)
        return;
    for (size_t k = 0; k < parked.size(); ++k)
    {
        if (parkedFlags[k] == 0)
            continue;
        if (nowMs - lastSent[k] >= minIntervalFor(parked[k], base))
        {
            output->send(parked[k]);
            lastSent[k] = nowMs;
            parkedFlags[k] = 0;
        }
    }
}

void MidiBridgeOut::run()
{
    while (!threadShouldExit())
    {
        // The 5 ms timeout lets parked values go out when no further push signals.
        wake.wait(5);
        if (threadShouldExit())
            break;
        servicePass(clock());
    }
}

}  // namespace tq
