/*
 * Checks a client that loads a tuning library at run time, and the MtsEsp functions that read a
 * scale name and a retuning signature through it. The tests open the same library file through a
 * handle of their own; the dynamic loader keeps one copy per file in a process, so what they set
 * there is what the client sees. The control object comes first, because its constructor resets
 * the library's state, and outlives the client where the count of registered clients is read at
 * the end. The failure cases expect neutral answers: no master, an empty name and zero retuning.
 */
#include "tuning/MtsEspClient.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>

namespace tq
{
namespace
{

// The controls of the stand-in library, reached through its own handle.
class FakeMaster
{
public:
    // RTLD_NOW resolves the library's symbols here, so an unresolved one fails the load and not a
    // later call. RTLD_LOCAL keeps its names out of the global scope, which is why the functions
    // are looked up through the handle.
    explicit FakeMaster (const char* path) : handle (dlopen (path, RTLD_NOW | RTLD_LOCAL))
    {
        // The function pointers stay null after a failed load, so a test must assert loaded()
        // before it calls one.
        if (handle == nullptr)
            return;
        reset = reinterpret_cast<void (*)()> (dlsym (handle, "fake_mts_reset"));
        setMaster = reinterpret_cast<void (*) (bool)> (dlsym (handle, "fake_mts_set_master"));
        setScaleName = reinterpret_cast<void (*) (const char*)> (dlsym (handle, "fake_mts_set_scale_name"));
        setFrequency = reinterpret_cast<void (*) (int, double)> (dlsym (handle, "fake_mts_set_frequency"));
        clientCount = reinterpret_cast<int (*)()> (dlsym (handle, "fake_mts_client_count"));
        // A library that is still loaded keeps its state from an earlier test, so each control
        // object starts by clearing it.
        reset();
    }
    ~FakeMaster()
    {
        if (handle != nullptr)
            dlclose (handle);
    }

    bool loaded() const { return handle != nullptr; }

    void* handle;
    void (*reset)() = nullptr;
    void (*setMaster) (bool) = nullptr;
    void (*setScaleName) (const char*) = nullptr;
    void (*setFrequency) (int, double) = nullptr;
    int (*clientCount)() = nullptr;
};

// Equal temperament around note 69: 69 gives 440 Hz, 57 gives 220 Hz.
double tempered (int note)
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

TEST (MtsEspClient, RegistersAnswersAndDeregisters)
{
    FakeMaster master (TQ_FAKE_MTS);
    ASSERT_TRUE (master.loaded());
    {
        // The inner block ends the client's life while master still holds the library, so the
        // count after it shows that the destructor deregistered.
        LibMtsClient client (TQ_FAKE_MTS);
        ASSERT_TRUE (client.isAvailable()) << client.getStatus();
        EXPECT_EQ (master.clientCount(), 1);

        // No master yet.
        EXPECT_FALSE (client.hasMaster());
        EXPECT_EQ (MtsEsp::scaleName (&client), "");
        EXPECT_EQ (MtsEsp::retuningSignature (&client), 0.0);

        master.setMaster (true);
        master.setScaleName ("Bohlen-Pierce");
        EXPECT_TRUE (client.hasMaster());
        EXPECT_EQ (MtsEsp::scaleName (&client), "Bohlen-Pierce");
        // A 12-tone master retunes nothing.
        for (int n = 0; n < 128; ++n)
            ASSERT_NEAR (client.getRetuningSemitones (n), 0.0, 1e-12) << n;
        const double flat = MtsEsp::retuningSignature (&client);
        EXPECT_NEAR (flat, 0.0, 1e-9);

        // Retuning table: E a just third low, A a quarter tone high.
        master.setFrequency (64, tempered (64) * std::pow (2.0, -13.686 / 1200.0));
        master.setFrequency (69, tempered (69) * std::pow (2.0, 0.5 / 12.0));
        // Retuning is in semitones, so -13.686 cents reads as -0.13686.
        EXPECT_NEAR (client.getRetuningSemitones (64), -0.13686, 1e-9);
        EXPECT_NEAR (client.getRetuningSemitones (69), 0.5, 1e-9);
        EXPECT_NEAR (client.getRetuningSemitones (60), 0.0, 1e-12);
        // Notes outside 0 to 127 answer exactly 0.
        EXPECT_EQ (client.getRetuningSemitones (-1), 0.0);
        EXPECT_EQ (client.getRetuningSemitones (128), 0.0);

        const double tuned = MtsEsp::retuningSignature (&client);
        EXPECT_GE (std::abs (tuned - flat), 1e-9);
        double expected = 0.0;
        // The signature is a running sum in which each note's retuning is weighted by its number
        // plus one, and the sum so far is scaled by 1.000001. The same offset on another note
        // therefore gives another value: 0.5 on note 69 adds 35. The order of the steps matters,
        // as the comparison allows only a few units in the last place.
        for (int n = 0; n < 128; ++n)
            expected = (n + 1) * client.getRetuningSemitones (n) + expected * 1.000001;
        EXPECT_DOUBLE_EQ (tuned, expected);

        master.setFrequency (69, tempered (69) * std::pow (2.0, 0.25 / 12.0));
        // Only note 69 changed, from 0.5 to 0.25 semitones, which moves the sum by about 17.5.
        EXPECT_GE (std::abs (MtsEsp::retuningSignature (&client) - tuned), 1e-9);

        // A broken entry answers no retuning rather than a number no one can use.
        master.setFrequency (70, 0.0);
        EXPECT_EQ (client.getRetuningSemitones (70), 0.0);

        master.setMaster (false);
        EXPECT_EQ (MtsEsp::retuningSignature (&client), 0.0);
        EXPECT_EQ (MtsEsp::scaleName (&client), "");
    }
    EXPECT_EQ (master.clientCount(), 0);
}

TEST (MtsEspClient, ALibraryWithoutScaleNamesNamesItsTwelveToneScale)
{
    FakeMaster master (TQ_FAKE_MTS_NONAME);
    ASSERT_TRUE (master.loaded());
    LibMtsClient client (TQ_FAKE_MTS_NONAME);
    ASSERT_TRUE (client.isAvailable()) << client.getStatus();
    master.setMaster (true);
    // The client reports that it has no name at all; the fallback "12-TET" comes from
    // MtsEsp::scaleName.
    EXPECT_FALSE (client.getMasterScaleName().has_value());
    EXPECT_EQ (MtsEsp::scaleName (&client), "12-TET");
}

TEST (MtsEspClient, WithoutTheLibraryOrAFunctionNoMasterRuns)
{
    struct Case
    {
        juce::String path;
        const char* reason;
    };
    // The bare name is refused for its form alone; dlopen would search the system's library
    // folders for a name without a slash.
    const Case cases[] = {
        { "/nonexistent/folder/libMTS.so", "not available: /nonexistent/folder/libMTS.so is not installed" },
        { "libMTS.so", "not available: the library path is not absolute" },
        { TQ_FAKE_MTS_NOMASTER, "not available: the library lacks MTS_HasMaster" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        LibMtsClient client (c.path);
        EXPECT_FALSE (client.isAvailable());
        EXPECT_EQ (client.getStatus(), c.reason);
        EXPECT_FALSE (client.hasMaster());
        EXPECT_FALSE (client.getMasterScaleName().has_value());
        EXPECT_EQ (client.getRetuningSemitones (60), 0.0);
        EXPECT_EQ (MtsEsp::scaleName (&client), "");
        EXPECT_EQ (MtsEsp::retuningSignature (&client), 0.0);
    }

    // A file that is not a library.
    const auto notLibrary = juce::File::createTempFile (".so");
    // This path is absolute and the file exists, so neither path reason applies; only the prefix
    // of the status is compared.
    notLibrary.replaceWithText ("not a library");
    LibMtsClient client (notLibrary.getFullPathName());
    EXPECT_FALSE (client.isAvailable());
    EXPECT_TRUE (client.getStatus().startsWith ("not available: "));
    notLibrary.deleteFile();

    // A null client gets the same neutral answers as one without a master.
    EXPECT_EQ (MtsEsp::scaleName (nullptr), "");
    EXPECT_EQ (MtsEsp::retuningSignature (nullptr), 0.0);
}

}  // namespace
}  // namespace tq
