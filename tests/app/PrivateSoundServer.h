#pragma once

// The test user's own PulseAudio server: a null sink, the native protocol in the user's runtime
// folder (ALSA's pulse plug-in, named in an .asoundrc of the user's home, makes it the sound card).

#include "SpawnedProcess.h"

#include <juce_core/juce_core.h>

#include <csignal>
#include <map>
#include <string>
#include <vector>

namespace tq::test
{

// The user's own sound server: a null sink, the native protocol in the user's runtime folder.
class PrivateSoundServer
{
public:
    PrivateSoundServer (const std::map<std::string, std::string>& env, const juce::File& log)
        : server ("/usr/bin/pulseaudio",
                  { "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--log-target=stderr",
                    "-L", "module-null-sink sink_name=tq_null", "-L", "module-native-protocol-unix" },
                  env, log),
          environment (env)
    {
    }
    ~PrivateSoundServer()
    {
        server.signal (SIGTERM);
        server.wait (10000);
    }

    // The server's answer to pactl (empty when it gives none).
    juce::String ask (const std::vector<std::string>& args) const
    {
        answerFile.deleteFile();  // the process appends to its output file
        Process pactl ("/usr/bin/pactl", args, environment, answerFile);
        if (! pactl.started() || pactl.wait (10000) != 0)
            return {};
        return answerFile.loadFileAsString();
    }
    bool ready() const { return server.running() && ask ({ "list", "short", "sinks" }).contains ("tq_null"); }
    // The streams playing into the server now.
    juce::String streams() const { return ask ({ "list", "short", "sink-inputs" }).trim(); }

    juce::File answerFile;

private:
    Process server;
    std::map<std::string, std::string> environment;
};

} // namespace tq::test
