#include "voice/triggers/TriggerKit.h"

#include "files/AudioFileOpen.h"
#include "model/xml/XmlText.h"
#include "platform/AppFolders.h"
#include "platform/SafeFileWrite.h"
#include "processor/block/ProcessorBlockState.h"
#include "tuning/TuningMath.h"
#include "voice/triggers/TriggerModel.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{
constexpr juce::int64 kMaxKitFileBytes = 64ll * 1024 * 1024;

double takeRate (double rate) { return std::max (rate, 8000.0); }

// An optional sign and the digits up to the first other character; 0 when there are none.
int leadingInt (const juce::String& text)
{
    auto p = text.getCharPointer();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');
    long long v = 0;
    while (*p >= '0' && *p <= '9' && v < 1000000000ll)
        v = v * 10 + (p.getAndAdvance() - '0');
    return static_cast<int> (negative ? -v : v);
}

template <size_t N>
juce::String listText (const std::array<float, N>& values, int count, int decimals)
{
    juce::String s;
    for (int i = 0; i < count; ++i)
        s << juce::String (static_cast<double> (values[static_cast<size_t> (i)]), decimals) << ",";
    return s;
}

// A decimal as the framework reads it (without its overflow on long exponents); a value that is
// no finite float (nan, inf, 1e999) is no number and reads 0.
float readDecimal (const juce::String& text)
{
    const auto v = static_cast<float> (tuningmath::readLeadingNumber (text));
    return std::isfinite (v) ? v : 0.0f;
}

template <size_t N>
void readList (const juce::XmlElement& e, const char* name, std::array<float, N>& values)
{
    if (! e.hasAttribute (name))
        return;
    juce::StringArray items;
    items.addTokens (e.getStringAttribute (name), ",", {});
    for (int i = 0; i < items.size() && i < static_cast<int> (N); ++i)
        values[static_cast<size_t> (i)] = readDecimal (items[i]);
}

PercussiveTrigger readPad (const juce::XmlElement& e, double rate)
{
    auto t = initTriggerDefaults();
    auto integer = [&e] (const char* name, int fallback) {
        return e.hasAttribute (name) ? leadingInt (e.getStringAttribute (name)) : fallback;
    };
    auto decimal = [&e] (const char* name, float fallback) {
        return e.hasAttribute (name) ? readDecimal (e.getStringAttribute (name)) : fallback;
    };
    t.name = e.getStringAttribute ("name", "Trigger");
    t.note = integer ("note", 36);
    t.vel = integer ("vel", 1) != 0;
    t.sample = e.getStringAttribute ("sample");
    t.tmplN = integer ("tmplN", 0);
    t.simLo = decimal ("simLo", 1.0f);
    t.guardMs = decimal ("guardMs", 30.0f);
    t.type = integer ("type", 0);
    t.cutSelf = integer ("cutSelf", 0) != 0;
    t.takeCount = juce::jlimit (0, PercussiveTrigger::kMaxTakes, integer ("takeCount", 0));
    readList (e, "takeDb", t.takeDb);
    readList (e, "takeDbE", t.takeDbE);
    readList (e, "takeBr", t.takeBr);
    for (int i = 0; i < t.takeCount; ++i)
        readList (e, ("bank" + juce::String (i)).toRawUTF8(), t.bank[static_cast<size_t> (i)]);
    readList (e, "tmpl", t.tmpl);
    for (int j = 0; j < t.takeCount; ++j)
    {
        const auto k = static_cast<size_t> (j);
        t.takeHasAudio[k] = decodeTakeAudio (e.getStringAttribute ("aud" + juce::String (j)), t.takeAudio[k], rate);
    }
    return t;
}
} // namespace

juce::File getTriggerKitsFolder()
{
    const auto documents = platform::getUserFolder (platform::UserFolder::documents);
    if (documents == juce::File())
        return {};
    return documents.getChildFile (platform::applicationFolderName).getChildFile ("Voice Profiles").getChildFile ("Kits");
}

void writeTriggerList (juce::XmlElement& root, const std::vector<PercussiveTrigger>& pads, double sampleRate)
{
    const double rate = takeRate (sampleRate);
    for (const auto& t : pads)
    {
        auto* e = root.createNewChildElement ("Trig");
        const int n = t.storedTakes();
        e->setAttribute ("name", t.name);
        e->setAttribute ("note", t.note);
        e->setAttribute ("vel", t.vel ? 1 : 0);
        e->setAttribute ("sample", t.sample);
        e->setAttribute ("tmplN", t.tmplN);
        e->setAttribute ("simLo", static_cast<double> (t.simLo));
        e->setAttribute ("guardMs", static_cast<double> (t.guardMs));
        e->setAttribute ("type", t.type);
        e->setAttribute ("cutSelf", t.cutSelf ? 1 : 0);
        e->setAttribute ("takeCount", n);
        e->setAttribute ("takeDb", listText (t.takeDb, n, 2));
        e->setAttribute ("takeDbE", listText (t.takeDbE, n, 2));
        e->setAttribute ("takeBr", listText (t.takeBr, n, 3));
        for (int i = 0; i < n; ++i)
            e->setAttribute ("bank" + juce::String (i), listText (t.bank[static_cast<size_t> (i)], PercussiveTrigger::kFeatures, 5));
        e->setAttribute ("tmpl", listText (t.tmpl, PercussiveTrigger::kProfile, 5));
        for (int j = 0; j < n; ++j)
            if (t.takeHasAudio[static_cast<size_t> (j)])
                e->setAttribute ("aud" + juce::String (j), encodeTakeAudio (t.takeAudio[static_cast<size_t> (j)], rate));
    }
}

std::optional<std::vector<PercussiveTrigger>> readTriggerKit (const juce::XmlElement& root, double sampleRate)
{
    if (! root.getTagName().equalsIgnoreCase ("TQKit"))
        return std::nullopt;
    const double rate = takeRate (sampleRate);
    std::vector<PercussiveTrigger> pads;
    pads.reserve (8);
    for (auto* e : root.getChildIterator())
    {
        if (pads.size() >= 8)
            break;
        pads.push_back (readPad (*e, rate));
    }
    if (pads.empty())
        pads.push_back ({});
    return pads;
}

bool writeTriggerKitFile (const juce::File& target, const std::vector<PercussiveTrigger>& pads, double sampleRate,
                          juce::String& error)
{
    juce::XmlElement root ("TQKit");
    writeTriggerList (root, pads, sampleRate);
    const auto text = root.toString();
    const auto utf8 = text.toUTF8();
    if (! platform::writeBytesViaTempFile (utf8.getAddress(), utf8.sizeInBytes() - 1, target))
    {
        error = "Could not write " + target.getFullPathName();
        return false;
    }
    return true;
}

std::optional<std::vector<PercussiveTrigger>> readTriggerKitFile (const juce::File& file, double sampleRate)
{
    if (! file.existsAsFile() || file.getSize() > kMaxKitFileBytes)
        return std::nullopt;
    const auto root = parseXmlFile (file);
    if (root == nullptr)
        return std::nullopt;
    return readTriggerKit (*root, sampleRate);
}

juce::String kitDisplayName (const juce::File& kitFile) { return kitFile.getFileNameWithoutExtension(); }

juce::File kitTargetFor (const juce::File& chosen) { return chosen.withFileExtension (".tqkit"); }

juce::File resolveTriggerSamplePath (const juce::String& path, const juce::File& kitFolder)
{
    if (path.isEmpty())
        return {};
    if (juce::File::isAbsolutePath (path))
        return juce::File (path);
    if (kitFolder == juce::File())
        return {};
    return kitFolder.getChildFile (path);
}

bool isAcceptableTriggerSample (const juce::File& file)
{
    if (file == juce::File())
        return false;
    static const juce::StringArray extensions { ".wav", ".aif", ".aiff", ".mp3", ".flac", ".ogg" };
    if (! extensions.contains (file.getFileExtension(), true))
        return false;
    struct stat st {};
    if (::stat (file.getFullPathName().toRawUTF8(), &st) != 0 || ! S_ISREG (st.st_mode))
        return false;
    return st.st_size > 0 && st.st_size <= kMaxTriggerSampleFileBytes;
}

TriggerSample resampleTriggerSample (const juce::AudioBuffer<float>& source, int sourceSamples, double sourceRate,
                                     double destinationRate)
{
    TriggerSample out;
    const int n = std::max (1, std::min (sourceSamples, source.getNumSamples()));
    const int inChannels = std::max (1, source.getNumChannels());
    const int channels = inChannels == 1 ? 1 : 2;
    const double step = sourceRate / destinationRate;
    const int m = std::max (1, static_cast<int> (n / step));
    out.buffer.setSize (channels, m);
    for (int c = 0; c < channels; ++c)
    {
        const float* x = source.getNumChannels() > 0 ? source.getReadPointer (c % inChannels) : nullptr;
        float* y = out.buffer.getWritePointer (c);
        for (int j = 0; j < m; ++j)
        {
            if (x == nullptr)
            {
                y[j] = 0.0f;
                continue;
            }
            const double pos = j * step;
            const int i0 = std::min (static_cast<int> (pos), n - 1);
            const int i1 = std::min (i0 + 1, n - 1);
            const double frac = pos - std::floor (pos);
            y[j] = static_cast<float> (x[i0] + (x[i1] - x[i0]) * frac);
        }
    }
    const float* y0 = out.buffer.getReadPointer (0);
    for (int k = 0; k < PercussiveTrigger::kPeaks; ++k)
    {
        const int start = static_cast<int> (static_cast<juce::int64> (m) * k / PercussiveTrigger::kPeaks);
        const int end = std::min (m, std::max (static_cast<int> (static_cast<juce::int64> (m) * (k + 1) / PercussiveTrigger::kPeaks), start + 1));
        float peak = 0.0f;
        for (int j = start; j < end; ++j)
            peak = std::max (peak, std::abs (y0[j]));
        out.peaks[static_cast<size_t> (k)] = peak;
    }
    return out;
}

std::optional<TriggerSample> decodeTriggerSample (const juce::File& file, double destinationRate)
{
    if (! isAcceptableTriggerSample (file))
        return std::nullopt;
    juce::String cause;
    const auto reader = openAudioFileReader (file, cause);
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return std::nullopt;
    const auto usable = [] (double rate) { return std::isfinite (rate) && rate > 0.0; };
    const double sourceRate = usable (reader->sampleRate) ? reader->sampleRate : 44100.0;
    const double destRate = usable (destinationRate) ? destinationRate : 44100.0;
    // The first seconds, never more than a buffer can count.
    const double firstSeconds = std::min (kMaxTriggerSampleSeconds * sourceRate, static_cast<double> (1 << 28));
    const auto n = static_cast<int> (std::min (static_cast<juce::int64> (firstSeconds), reader->lengthInSamples));
    const int channels = static_cast<int> (std::min (reader->numChannels, 2u));
    juce::AudioBuffer<float> source (channels, n);
    if (! reader->read (&source, 0, n, 0, true, channels > 1))
        return std::nullopt;
    return resampleTriggerSample (source, n, sourceRate, destRate);
}

void installTriggerSample (TriggerPads& pads, int slot, juce::AudioBuffer<float>& buffer)
{
    const auto s = static_cast<size_t> (juce::jlimit (0, TriggerPads::kNumPads - 1, slot));
    {
        const juce::SpinLock::ScopedLockType hold (pads.lock);
        std::swap (pads.samples[s], buffer);
        pads.clearedSlots.fetch_or (1u << s, std::memory_order_release);
    }
}

} // namespace tq
