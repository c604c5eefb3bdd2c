#pragma once

// Following an MTS-ESP master: whether one runs, its scale name and its retuning of each MIDI
// note. `LibMtsClient` talks to the vendor's client library, loaded at run time from one
// fixed absolute path; tests give other clients. Message thread only.

#include <juce_core/juce_core.h>

#include <optional>

namespace tq
{

class MtsEspClient
{
public:
    virtual ~MtsEspClient() = default;

    virtual bool hasMaster() const = 0;
    // The master's scale name; nothing when the library offers no scale name.
    virtual std::optional<juce::String> getMasterScaleName() const = 0;
    // 12 * log2 of the master's frequency of `note` (0..127) over its 12-tone frequency.
    virtual double getRetuningSemitones (int note) const = 0;
};

class LibMtsClient : public MtsEspClient
{
public:
    // Where the vendor's installer puts the library on Linux.
    static constexpr const char* defaultLibraryPath = "/usr/local/lib/libMTS.so";

    // Loads the library (only from an absolute path) and registers as a client. Without the
    // library or one of its required functions the client is not available and answers that
    // no master runs.
    explicit LibMtsClient (const juce::String& libraryPath = defaultLibraryPath);
    ~LibMtsClient() override;

    LibMtsClient (const LibMtsClient&) = delete;
    LibMtsClient& operator= (const LibMtsClient&) = delete;

    bool isAvailable() const noexcept { return registered; }
    // "not available: <reason>" when not available, else empty.
    juce::String getStatus() const { return status; }

    bool hasMaster() const override;
    std::optional<juce::String> getMasterScaleName() const override;
    double getRetuningSemitones (int note) const override;

private:
    // The library's functions, as it exports them.
    using VoidFn = void (*)();
    using BoolFn = bool (*)();
    using NameFn = const char* (*)();
    using TableFn = const double* (*)();
    using ChannelBoolFn = bool (*) (char);
    using ChannelTableFn = const double* (*) (char);

    struct Functions
    {
        VoidFn registerClient = nullptr;
        VoidFn deregisterClient = nullptr;
        BoolFn hasMaster = nullptr;
        NameFn getScaleName = nullptr;  // optional
        TableFn getTuningTable = nullptr;
        ChannelBoolFn useMultiChannelTuning = nullptr;
        ChannelTableFn getMultiChannelTuningTable = nullptr;
    };

    void fail (const juce::String& reason);

    void* handle = nullptr;
    Functions fn;
    bool registered = false;
    juce::String status;
};

namespace MtsEsp
{
// The master's scale name; "12-TET" when the library offers none; empty without library,
// client or master.
juce::String scaleName (const MtsEspClient* client);
// A number that changes when the master's tuning changes; 0 without a master.
double retuningSignature (const MtsEspClient* client);
}  // namespace MtsEsp

}  // namespace tq
