// The hosted instrument's saved state ("HostedPlugin"), the recent plug-in paths and
// parameter learn.

#include "hosting/SynthHost.h"

#include "hosting/PluginBreadcrumbs.h"
#include "hosting/PluginLoadFiles.h"

namespace tq
{

namespace
{

// Case is ignored because JUCE writes a description as a "PLUGIN" element while the lookups here
// ask for "plugin". The first match wins, and the returned pointer belongs to the parent.
const juce::XmlElement* childIgnoringCase (const juce::XmlElement& parent, const juce::String& tag)
{
    for (const auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}

constexpr int maxRecentPaths = 10;

} // namespace

// ---- state ---------------------------------------------------------------------------------

std::unique_ptr<juce::XmlElement> SynthHost::saveState()
{
    auto element = std::make_unique<juce::XmlElement> ("HostedPlugin");
    // Held for the whole save, so a callback that takes the graph's lock cannot run the instrument
    // while its state is being read.
    const juce::ScopedLock lock (graph.getCallbackLock());

    if (pluginNode != nullptr)
    {
        if (auto description = currentDescription.createXml())
            element->addChildElement (description.release());
        // An instance that faulted is not asked for anything any more.
        if (auto* instance = instanceOfNode(); instance != nullptr && ! faulted.load())
        {
            juce::MemoryBlock state;
            instance->getStateInformation (state);
            // An empty state writes no "PluginState" element, and restoreCompleted then leaves the
            // instrument as it was loaded.
            if (state.getSize() > 0)
                element->createNewChildElement ("PluginState")->addTextElement (state.toBase64Encoding());
        }
        if (currentFilePath.isNotEmpty())
            element->setAttribute ("filePath", currentFilePath);
    }
    else if (missingPlugin != nullptr)
    {
        // A plug-in the restored state named but that is not loaded: written back as it came.
        if (const auto* description = childIgnoringCase (*missingPlugin, "plugin"))
            element->addChildElement (new juce::XmlElement (*description));
        // Deep copies go into the new element because it owns its children; missingPlugin stays
        // intact for the next save.
        if (const auto* state = childIgnoringCase (*missingPlugin, "PluginState"))
            element->addChildElement (new juce::XmlElement (*state));
        if (missingPlugin->hasAttribute ("filePath"))
            element->setAttribute ("filePath", missingPlugin->getStringAttribute ("filePath"));
    }

    if (! recentPaths.isEmpty())
    {
        // Written newest first, as addRecentPath keeps them. restoreState appends in document
        // order, so the order survives a round trip.
        auto* recent = element->createNewChildElement ("RecentPaths");
        for (const auto& path : recentPaths)
            recent->createNewChildElement ("Path")->addTextElement (path);
    }
    return element;
}

void SynthHost::restoreState (const juce::XmlElement& element)
{
    if (! element.hasTagName ("HostedPlugin"))
        return;

    // A host may restore state on a thread of its own; loading and unloading belong to the
    // message thread.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // The caller's element may be gone when the message runs, so the callback owns a copy. It
        // checks the alive flag before touching any member.
        auto copy = std::make_shared<juce::XmlElement> (element);
        auto aliveRef = alive;
        juce::MessageManager::callAsync ([this, aliveRef, copy] {
            if (aliveRef->load())
                restoreState (*copy);
        });
        return;
    }

    // A state without this element leaves the current list alone; one with an empty element clears
    // it.
    if (const auto* recent = childIgnoringCase (element, "RecentPaths"))
    {
        recentPaths.clear();
        for (const auto* child : recent->getChildIterator())
        {
            const auto path = child->getAllSubText().trim();
            if (path.isNotEmpty())
                recentPaths.add (path);
        }
    }

    const auto path = element.getStringAttribute ("filePath");
    const auto* descriptionXml = childIgnoringCase (element, "plugin");
    // No description means the state was saved with no instrument, so the one loaded now goes too.
    if (descriptionXml == nullptr)
    {
        unloadPlugin();
        return;
    }

    juce::PluginDescription description;
    if (! description.loadFromXml (*descriptionXml))
        return;
    // The separately saved path wins over the one inside the description; the checks below and the
    // load itself all use the result.
    if (path.isNotEmpty())
        description.fileOrIdentifier = path;

    if (getLoadDeadmanFile().existsAsFile())
    {
        const auto lines = readLoadDeadmanLines();
        const bool inFlightHere = lines.size() >= 4 && lines[3].isNotEmpty() && isLoadTokenInFlight (lines[3]);
        if (inFlightHere || isDeadmanOfAnotherLiveProcess (lines))
        {
            // Another slot (of this or another running process) is loading right now.
        }
        else if (lines.size() >= 2 && (lines[0] == description.name || lines[1] == description.fileOrIdentifier))
        {
            // Deleting the marker limits the refusal to this one restore; the next attempt finds
            // no file and goes ahead.
            getLoadDeadmanFile().deleteFile();
            appendPluginLoadBreadcrumb ("RESTORE REFUSED: '" + description.name
                                        + "' crashed the process during its previous load - auto-reload skipped to "
                                          "break the crash loop. Load it manually to retry.");
            // With a plug-in loaded, saveState writes that one and does not look at missingPlugin,
            // so the element is kept only when the slot is empty.
            if (pluginNode == nullptr)
                keepMissingPlugin (element, description.name, description.fileOrIdentifier);
            return;
        }
        else
        {
            getLoadDeadmanFile().deleteFile();
        }
    }

    if (! getLoadRules().allows (description.fileOrIdentifier))
    {
        appendPluginLoadBreadcrumb ("RESTORE SKIPPED: '" + description.name
                                    + "' is not a VST3 bundle in a VST3 folder or a scan path: "
                                    + description.fileOrIdentifier);
        // The previous instrument does not stay in place of the refused one. Keeping the element
        // lets the next save write the refused plug-in back with its state.
        unloadPlugin();
        keepMissingPlugin (element, description.name, description.fileOrIdentifier);
        return;
    }

    auto copy = std::make_shared<juce::XmlElement> (element);
    // Each restore takes a new generation number. The deferred steps carry g and drop out once
    // isCurrent (g) fails, so an older load cannot finish over a newer one.
    const auto g = ++loadGeneration;
    loading = true;
    loadingName = description.name;
    restoringState = true;
    // A failed load sets this again from the copy, in restoreCompleted.
    missingPlugin.reset();

    auto aliveRef = alive;
    // Loading starts from a later message, after restoreState has returned, so everything it needs
    // is captured by value.
    juce::MessageManager::callAsync ([this, aliveRef, description, copy, g] {
        if (! aliveRef->load() || ! isCurrent (g))
            return;
        createPluginInstance (description, g, [this, aliveRef, copy, g] (bool success, const juce::String&) {
            if (aliveRef->load())
                restoreCompleted (success, *copy, g);
        });
    });
}

void SynthHost::restoreCompleted (bool success, const juce::XmlElement& element, std::int64_t g)
{
    // A superseded load must not touch loading or loadingName, which now describe the newer one.
    if (! isCurrent (g))
        return;

    if (success)
    {
        if (const auto* stateXml = childIgnoringCase (element, "PluginState"))
        {
            juce::MemoryBlock state;
            if (state.fromBase64Encoding (stateXml->getAllSubText()))
            {
                // Audio is quieted and the graph suspended before the lock is taken, and
                // processing resumes only after the lock is released, so the instrument does not
                // render while its state is being replaced.
                quiesceAudio (500);
                graph.suspendProcessing (true);
                {
                    const juce::ScopedLock lock (graph.getCallbackLock());
                    // Checked again after the wait: the state may only go into the instance this
                    // restore loaded.
                    if (isCurrent (g) && pluginNode != nullptr)
                        if (auto* instance = instanceOfNode())
                            instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
                }
                graph.suspendProcessing (false);
                if (isLoaded.load())
                    publishInstance();
            }
        }
    }
    else
    {
        // The name comes straight from the saved XML, since no instance exists to ask; without a
        // description it is empty.
        const auto* descriptionXml = childIgnoringCase (element, "plugin");
        keepMissingPlugin (element, descriptionXml != nullptr ? descriptionXml->getStringAttribute ("name") : juce::String(),
                           element.getStringAttribute ("filePath"));
    }

    // keepMissingPlugin runs a callback that may start another load, so the flags are cleared only
    // if this restore is still the current one.
    if (isCurrent (g))
    {
        loading = false;
        loadingName.clear();
    }
}

void SynthHost::keepMissingPlugin (const juce::XmlElement& element, const juce::String& name, const juce::String& path)
{
    // The recent paths are cut from the copy because saveState writes the live list instead.
    // missingPlugin is complete before the callback runs, so getMissingPluginName already answers
    // inside it.
    missingPlugin = std::make_unique<juce::XmlElement> (element);
    if (auto* recent = missingPlugin->getChildByName ("RecentPaths"))
        missingPlugin->removeChildElement (recent, true);
    if (onPluginMissing)
        onPluginMissing (name, path);
}

juce::String SynthHost::getMissingPluginName() const
{
    if (missingPlugin == nullptr)
        return {};
    const auto* description = childIgnoringCase (*missingPlugin, "plugin");
    return description != nullptr ? description->getStringAttribute ("name") : juce::String();
}

void SynthHost::addRecentPath (const juce::String& path)
{
    // Removing first moves a known path to the front instead of listing it twice. The match is
    // case-sensitive. With ten entries, a new path makes eleven and the oldest is dropped.
    recentPaths.removeString (path, false);
    recentPaths.insert (0, path);
    while (recentPaths.size() > maxRecentPaths)
        recentPaths.remove (recentPaths.size() - 1);
}

// ---- parameter learn -----------------------------------------------------------------------

void SynthHost::detachLearnListener()
{
    // The instance is remembered so that the listener leaves the very object it was added to,
    // which must still exist at this point. A second call does nothing.
    if (learnListenerInstance != nullptr)
    {
        learnListenerInstance->removeListener (&learnListener);
        learnListenerInstance = nullptr;
    }
}

void SynthHost::clearLearnBuffers()
{
    // An empty baseline is what the poll and end methods take to mean that there is nothing to
    // compare.
    learnBaseline.clear();
    learnNoisy.clear();
    learnNoisyBits = 0;
    learnMoved.clear();
}

void SynthHost::beginParameterLearn()
{
    learnActive = true;
    learnBaseline.clear();
    learnNoisy.clear();
    learnNoisyBits = 0;
    learnTicks = 0;

    auto* instance = faulted.load() ? nullptr : instanceOfNode();
    if (instance == nullptr)
        return;

    const auto& params = instance->getParameters();
    learnBaseline.resize (static_cast<size_t> (params.size()));
    learnMoved.assign (static_cast<size_t> (params.size()), 0);
    for (int i = 0; i < params.size(); ++i)
        learnBaseline[static_cast<size_t> (i)] = params[i]->getValue();
    // An index left from an earlier learn is dropped before the listener is attached, and
    // detaching first keeps a repeated begin from leaving the listener on an older instance.
    learnGesture = -1;
    detachLearnListener();
    instance->addListener (&learnListener);
    learnListenerInstance = instance;
}

int SynthHost::pollParameterLearn (juce::String* nameOut)
{
    auto* instance = faulted.load() ? nullptr : instanceOfNode();
    if (! learnActive || instance == nullptr || learnBaseline.empty())
        return -1;

    const auto& params = instance->getParameters();
    const int count = params.size();
    // The parameter count may have changed since the baseline was taken, so only indices present
    // in both are compared.
    const int n = juce::jmin (count, static_cast<int> (learnBaseline.size()));
    if (learnNoisyBits != n)
    {
        learnNoisy.clear();
        learnNoisyBits = n;
    }
    if (static_cast<int> (learnMoved.size()) != n)
        learnMoved.assign (static_cast<size_t> (n), 0);

    juce::String name;
    const auto take = [&] (int index) {
        const int taken = takeLearnedParameter (index, name);
        if (nameOut != nullptr)
            *nameOut = name;
        return taken;
    };

    // The exchange reads and clears in one step, so a gesture counts once. It takes precedence
    // over the value comparison, even during the first ticks.
    const int gesture = learnGesture.exchange (-1);
    if (gesture >= 0 && gesture < count)
        return take (gesture);

    // The first eight polls look for parameters that move by themselves. One that moves in two
    // polls running is marked noisy: from 0.50, readings of 0.51 and 0.52 mark it on the second. A
    // single jump is absorbed into the baseline.
    if (learnTicks < 8)
    {
        ++learnTicks;
        for (int i = 0; i < n; ++i)
        {
            const auto ui = static_cast<size_t> (i);
            const float value = params[i]->getValue();
            const bool moved = std::abs (value - learnBaseline[ui]) > 0.0005f;
            if (moved && learnMoved[ui] != 0)
                learnNoisy.setBit (i);
            learnMoved[ui] = moved ? 1 : 0;
            learnBaseline[ui] = value;
        }
        return -1;
    }

    // A quiet parameter is held against a fixed baseline, so a slow turn adds up: 0.50, 0.51, 0.53
    // is taken at the third value. A noisy one has its baseline moved along each poll and needs a
    // jump above 0.2 between two polls. The lowest index wins.
    for (int i = 0; i < n; ++i)
    {
        const auto ui = static_cast<size_t> (i);
        const float value = params[i]->getValue();
        if (learnNoisy[i])
        {
            if (std::abs (value - learnBaseline[ui]) > 0.2f)
                return take (i);
            learnBaseline[ui] = value;
        }
        else if (std::abs (value - learnBaseline[ui]) > 0.02f)
        {
            return take (i);
        }
    }
    return -1;
}

int SynthHost::takeLearnedParameter (int index, juce::String& nameOut)
{
    // An index out of range leaves the name untouched. Learn ends here, so the next poll returns
    // -1.
    if (auto* instance = instanceOfNode(); instance != nullptr && ! faulted.load())
        if (index >= 0 && index < instance->getParameters().size())
            nameOut = instance->getParameters()[index]->getName (128);
    learnActive = false;
    clearLearnBuffers();
    detachLearnListener();
    return index;
}

int SynthHost::endParameterLearn (juce::String& nameOut)
{
    // Detached first so that no further gesture comes in while the result is chosen.
    learnActive = false;
    detachLearnListener();

    auto* instance = faulted.load() ? nullptr : instanceOfNode();
    if (instance != nullptr && ! learnBaseline.empty())
    {
        const auto& params = instance->getParameters();
        const int count = params.size();
        const int gesture = learnGesture.exchange (-1);
        if (gesture >= 0 && gesture < count)
        {
            nameOut = params[gesture]->getName (128);
            clearLearnBuffers();
            return gesture;
        }

        const int n = juce::jmin (count, static_cast<int> (learnBaseline.size()));
        int best = -1;
        float bestChange = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            // If no poll ran, learnNoisyBits is 0 and no parameter is skipped.
            if (i < learnNoisyBits && learnNoisy[i])
                continue;
            const float change = std::abs (params[i]->getValue() - learnBaseline[static_cast<size_t> (i)]);
            if (best < 0 || change > bestChange)
            {
                best = i;
                bestChange = change;
            }
        }
        clearLearnBuffers();
        // The bar is far lower than while polling: a change of 0.01 is ignored by the poll but
        // chosen here, provided it is the largest. Equal changes keep the lower index.
        if (best >= 0 && bestChange > 0.001f)
        {
            nameOut = params[best]->getName (128);
            return best;
        }
        return -1;
    }

    clearLearnBuffers();
    // A gesture that arrived without a usable instance is discarded too.
    learnGesture = -1;
    return -1;
}

} // namespace tq
