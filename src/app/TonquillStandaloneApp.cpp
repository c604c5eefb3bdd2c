// The standalone program's application object: the framework's standalone holder and window
// around the instrument processor, plus the single-instance hand-over of file arguments, the
// queue of files for the editor and an orderly quit.

#include "app/DamagedSessionFile.h"
#include "app/PendingOpenFiles.h"
#include "app/StandaloneWindow.h"
#include "app/StandaloneAudio.h"
#include "platform/NativeWindowOps.h"
#include "platform/SingleInstance.h"
#include "app/SelfTestArgs.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace tq
{

namespace
{

// Test hook: when TQ_TEST_OPEN_LOG names a file, every queued path is appended to it as
// one line.
void logQueuedFiles (const juce::Array<juce::File>& files)
{
    const char* log = std::getenv ("TQ_TEST_OPEN_LOG");
    if (log == nullptr || log[0] != '/')
        return;
    juce::String lines;
    for (const auto& f : files)
        lines << f.getFullPathName() << "\n";
    juce::File (juce::String::fromUTF8 (log)).appendText (lines, false, false, "\n");
}

constexpr const char* usageText =
    "Usage: Tonquill [options] [file ...]\n"
    "\n"
    "Opens the instrument's window. Sketch files (.tq) named on the command line are opened;\n"
    "when Tonquill is already running, the files go to the running instance.\n"
    "\n"
    "Options:\n"
    "  --selftest            run the self-test, write its report and exit (0 when it passes)\n"
    "  --selftest-out=FILE   where the self-test writes its report (default: tonquill-selftest.txt\n"
    "                        in the temporary folder)\n"
    "  --help                print this text and exit\n"
    "\n"
    "Tonquill needs a display (an X server named by DISPLAY).\n";

bool wantsUsage (const juce::StringArray& args)
{
    return args.contains ("--help") || args.contains ("-h");
}

// Test hook: TQ_TEST_WINDOWLESS=1 keeps the program running without a display, with the
// processor in a window-less holder.
bool windowlessAllowed (const juce::StringArray& args)
{
    const char* hook = std::getenv ("TQ_TEST_WINDOWLESS");
    return isSelfTestRequested (args) || (hook != nullptr && juce::String (hook) == "1");
}

class TonquillStandaloneApp : public juce::JUCEApplication,
                              public juce::ActionListener
{
public:
    TonquillStandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Tonquill";
        options.filenameSuffix = ".settings";
        options.folderName = "";
        options.osxLibrarySubFolder = "Application Support";
        properties.setStorageParameters (options);
        keepDamagedSessionFileAside (options.getDefaultFile());
    }

    ~TonquillStandaloneApp() override
    {
        handOverListener.reset();
        instanceLock.reset();
        windowlessHolder.reset();
        mainWindow.reset();
    }

    const juce::String getApplicationName() override { return "Tonquill"; }
    const juce::String getApplicationVersion() override { return "0.9.100"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override
    {
        const auto args = getCommandLineParameterArray();
        if (wantsUsage (args))
        {
            std::fputs (usageText, stdout);
            std::fflush (stdout);
            quit();
            return;
        }
        const auto files = platform::parseFileArguments (commandLine);

        auto lock = std::make_unique<platform::InstanceLock> (platform::instanceLockName);
        const auto result = lock->tryEnter();
        if (result == platform::InstanceLock::Result::acquired)
        {
            instanceLock = std::move (lock);
        }
        else
        {
            lock.reset();
            // Without a usable runtime folder there is no one to hand over to: open the
            // files here rather than lose them.
            if (result == platform::InstanceLock::Result::heldElsewhere && ! files.isEmpty())
            {
                platform::sendHandOver (platform::instanceLockName, platform::makeOpenFilesMessage (files));
                quit();
                return;
            }
        }

        // Without a display there is no window to show: say so and end, rather than run unseen.
        const bool hasDisplay = juce::Desktop::getInstance().getDisplays().displays.size() > 0;
        if (! hasDisplay && ! windowlessAllowed (args))
        {
            instanceLock.reset();
            std::fputs ("Tonquill needs a display to show its window, and none was found "
                        "(DISPLAY is not set or names no X server that answers).\n",
                        stderr);
            std::fflush (stderr);
            setApplicationReturnValue (1);
            quit();
            return;
        }
        if (instanceLock != nullptr)
            startListening();

        // The editor's device saver, input check and Audio Settings reach the holder here.
        StandaloneAudio::find = []() -> std::optional<StandaloneAudio>
        {
            if (auto* h = juce::StandalonePluginHolder::getInstance())
                return StandaloneAudio { &h->deviceManager, h->settings.get(), h->shouldMuteInput };
            return std::nullopt;
        };
        if (hasDisplay)
        {
            mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
                getApplicationName(),
                juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                properties.getUserSettings(), false, juce::String(), nullptr,
                juce::Array<juce::StandalonePluginHolder::PluginInOuts>(), false);
            useNativeFrame (*mainWindow);
            if (auto* user = properties.getUserSettings();
                user != nullptr && user->containsKey ("windowX") && user->containsKey ("windowY"))
                placeFrameAtStoredCorner (*mainWindow);
            mainWindow->setVisible (true);
        }
        else
        {
            windowlessHolder = createPluginHolder();
        }

        openFiles (files);
    }

    void anotherInstanceStarted (const juce::String& commandLine) override
    {
        openFiles (platform::parseFileArguments (commandLine));
    }

    void actionListenerCallback (const juce::String& message) override
    {
        if (message.startsWith (platform::openFilesPrefix))
            openFiles (platform::filesFromOpenFilesMessage (message));
    }

    void systemRequestedQuit() override
    {
        if (windowlessHolder != nullptr)
            windowlessHolder->savePluginState();
        if (mainWindow != nullptr)
            mainWindow->getPluginHolder()->savePluginState();

        properties.saveIfNeeded();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
            return;
        }

        quit();
    }

    void shutdown() override
    {
        if (instanceLock != nullptr)
            stopListening();
        instanceLock.reset();
        properties.saveIfNeeded();
        windowlessHolder.reset();
        const bool hadWindow = mainWindow != nullptr;
        const auto framePosition = hadWindow ? frameTopLeft (*mainWindow) : juce::Point<int>();
        mainWindow.reset();
        // The window's own record is its client area; the next start places the frame there.
        if (auto* user = properties.getUserSettings(); user != nullptr && hadWindow)
        {
            user->setValue ("windowX", framePosition.x);
            user->setValue ("windowY", framePosition.y);
        }
        properties.saveIfNeeded();
    }

private:
    // The native title bar from the start, the editor keeping its size: switched later, the
    // frame's title bar and borders would be added to the editor on every start.
    static void useNativeFrame (juce::StandaloneFilterWindow& window)
    {
        auto* content = window.getContentComponent();
        if (content == nullptr)
            return;
        const auto width = content->getWidth(), height = content->getHeight();
        const auto topLeft = window.getPosition();
        window.setUsingNativeTitleBar (true);
        window.setContentComponentSize (width, height);
        window.setTopLeftPosition (topLeft);
    }

    // The framework's window has put itself at the stored corner (kept on the screen) as the
    // place of its inside, while the window manager puts the frame there. Shown like that, the
    // framework moves the window by the frame's border as soon as it learns it, against a
    // position the manager has not reported yet, and the window opens a border off the stored
    // corner or at it, as the two race. Learning the frame before the window shows, the inside
    // is placed where the frame at the corner puts it.
    static void placeFrameAtStoredCorner (juce::StandaloneFilterWindow& window)
    {
        auto* peer = window.getPeer();
        if (peer == nullptr)
            return;
        const auto frame = platform::requestFrameExtents (
            reinterpret_cast<platform::NativeWindowHandle> (peer->getNativeHandle()), 300);
        if (! frame)
            return;
        const auto inside = window.getPosition() + juce::Point<int> (frame->left, frame->top);
        // The first move has the framework read the frame from the window; the second places by it.
        window.setTopLeftPosition (inside + juce::Point<int> (0, 1));
        window.setTopLeftPosition (inside);
    }

    // Where the window manager's frame of the window starts on the screen: a window placed at a
    // position has its frame there.
    static juce::Point<int> frameTopLeft (juce::StandaloneFilterWindow& window)
    {
        auto position = window.getScreenPosition();
        if (auto* peer = window.getPeer(); peer != nullptr && window.isUsingNativeTitleBar())
            if (const auto frame = peer->getFrameSizeIfPresent())
                position -= juce::Point<int> (frame->getLeft(), frame->getTop());
        return position;
    }

    std::unique_ptr<juce::StandalonePluginHolder> createPluginHolder()
    {
        return std::make_unique<juce::StandalonePluginHolder> (
            properties.getUserSettings(), false, juce::String(), nullptr,
            juce::Array<juce::StandalonePluginHolder::PluginInOuts>(), false);
    }

    void openFiles (const juce::Array<juce::File>& files)
    {
        if (files.isEmpty())
            return;

        getPendingOpenFiles().addArray (files);
        logQueuedFiles (files);

        if (mainWindow != nullptr)
        {
            if (mainWindow->isMinimised())
                mainWindow->setMinimised (false);
            mainWindow->toFront (true);
        }
    }

    // Hand-over messages arrive on the listener's thread and are handled on the message
    // thread, by whichever application object exists then.
    void startListening()
    {
        handOverListener = std::make_unique<platform::HandOverListener> (
            platform::instanceLockName,
            [] (const juce::String& message)
            {
                juce::MessageManager::callAsync ([message]
                {
                    if (auto* app = dynamic_cast<TonquillStandaloneApp*> (juce::JUCEApplicationBase::getInstance()))
                        app->actionListenerCallback (message);
                });
            });
        if (! handOverListener->start())
            handOverListener.reset();
    }

    void stopListening() { handOverListener.reset(); }

    juce::ApplicationProperties properties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<juce::StandalonePluginHolder> windowlessHolder;
    std::unique_ptr<platform::InstanceLock> instanceLock;
    std::unique_ptr<platform::HandOverListener> handOverListener;
};

} // namespace

} // namespace tq

JUCE_CREATE_APPLICATION_DEFINE (tq::TonquillStandaloneApp)
