// The standalone program's application object: the framework's standalone holder and window
// around the instrument processor, plus the single-instance hand-over of file arguments, the
// queue of files for the editor, an orderly quit (also at SIGTERM, SIGHUP and SIGINT) that says
// when the session could not be saved, and the session records: a second instance keeps its
// work in an autosave of its own at its quit, and a start takes up the last autosave of an
// instance that did not quit cleanly.

#include "app/AppSettings.h"
#include "app/DamagedSessionFile.h"
#include "app/HomeWriteCheck.h"
#include "app/PendingOpenFiles.h"
#include "app/QuitSignals.h"
#include "app/StandaloneSession.h"
#include "app/StartupNotices.h"
#include "app/StandaloneWindow.h"
#include "app/StandaloneAudio.h"
#include "app/VersionText.h"
#include "model/SketchContainer.h"
#include "platform/AppFolders.h"
#include "platform/FolderWriteCheck.h"
#include "platform/NativeWindowOps.h"
#include "platform/OutsideFile.h"
#include "platform/SafeFileWrite.h"
#include "platform/SessionRecord.h"
#include "platform/SingleInstance.h"
#include "app/SelfTestArgs.h"
#include "app/DefaultAudioDevice.h"

#include <algorithm>
#include <cerrno>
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
    "                        in the user's own folder tonquill-<uid> of the temporary folder)\n"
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

// The framework's window, its close button asking for a quit as the system does, so that a
// session that cannot be saved is said before the program ends.
class TonquillWindow : public juce::StandaloneFilterWindow
{
public:
    using juce::StandaloneFilterWindow::StandaloneFilterWindow;

    void closeButtonPressed() override
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    }

    // Back from a window of its own (a file chooser) this window can be active with no component
    // of it holding the keys: the editor takes them and hands them to the roll it shows.
    void activeWindowStatusChanged() override
    {
        juce::StandaloneFilterWindow::activeWindowStatusChanged();
        if (! isActiveWindow())
            return;
        const auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (focused != nullptr && focused != this && isParentOf (focused) && focused->isShowing())
            return;
        if (auto* holder = getPluginHolder(); holder != nullptr && holder->processor != nullptr)
            if (auto* editor = holder->processor->getActiveEditor(); editor != nullptr && editor->isShowing())
                editor->grabKeyboardFocus();
    }
};

// The largest state file a left session's work is taken from.
constexpr juce::int64 kMaxWorkBytes = juce::int64 (1) << 30;

// Why the file's first bytes are no sketch's framing (the file itself is not read through).
SketchContainerError sketchHeadErrorOf (const juce::File& file)
{
    char head[kSketchContainerHeaderSize + 1] = {};
    juce::FileInputStream in (file);
    const int got = in.openedOk() ? in.read (head, static_cast<int> (sizeof (head))) : 0;
    return readSketchContainerText (head, static_cast<std::size_t> (std::max (got, 0))).error;
}

juce::File sessionRecordsFolder()
{
    const auto app = platform::getApplicationDataFolder();
    return app == juce::File() ? juce::File() : app.getChildFile ("Sessions");
}

// The quit box's text when the session could not be written to `where`: the reason the folder
// gives, and the advice that fits it.
juce::String sessionNotSavedText (bool secondInstance, const juce::File& where, int error)
{
    const auto reason = platform::writeErrorText (error);
    const juce::String advice = error == ENOSPC || error == EDQUOT ? "free some space and quit again"
                                                                   : "once it can be written, quit again";
    return "Tonquill could not save " + juce::String (secondInstance ? "this window's sketch" : "its session") + " to "
           + where.getFullPathName() + (reason.isEmpty() ? juce::String() : ": " + reason) + ".\n\nThe sketch is still open: "
           + advice + ", or save the sketch elsewhere with File > Save Sketch As.";
}

void tellAtStart (const juce::String& title, const juce::String& notice)
{
    postStartupNotice (title, notice);
    std::fprintf (stderr, "Tonquill: %s: %s\n", title.toRawUTF8(), notice.toRawUTF8());
    std::fflush (stderr);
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
        StandaloneSession::workIsIn = nullptr;
        StandaloneSession::keepState = nullptr;
        handOverListener.reset();
        instanceLock.reset();
        windowlessHolder.reset();
        mainWindow.reset();
    }

    const juce::String getApplicationName() override { return "Tonquill"; }
    const juce::String getApplicationVersion() override { return kVersionText; }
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
        // Taken from the arguments themselves: the joined command line loses a path's quotes.
        juce::ignoreUnused (commandLine);
        const auto files = platform::filesFromArguments (args);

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
                if (! platform::sendHandOver (platform::instanceLockName, platform::makeOpenFilesMessage (files)))
                {
                    std::fputs ("Tonquill: the running Tonquill did not take the files named (it does not listen); "
                                "open them there with File > Open Sketch.\n",
                                stderr);
                    std::fflush (stderr);
                    setApplicationReturnValue (1);
                }
                quit();
                return;
            }
            // A second instance reads the program's state file but never writes it: its copy
            // would put back what the first instance saved since. Its work is kept in an
            // autosave of its own at its quit.
            if (result == platform::InstanceLock::Result::heldElsewhere)
            {
                auto options = properties.getStorageParameters();
                options.doNotSave = true;
                secondSettings = std::make_unique<juce::PropertiesFile> (options);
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
        startSession();

        // The editor's device saver, input check and Audio Settings reach the holder here.
        StandaloneAudio::find = []() -> std::optional<StandaloneAudio>
        {
            if (auto* h = juce::StandalonePluginHolder::getInstance())
                return StandaloneAudio { &h->deviceManager, h->settings.get(), h->shouldMuteInput };
            return std::nullopt;
        };
        if (hasDisplay)
        {
            mainWindow = std::make_unique<TonquillWindow> (
                getApplicationName(),
                juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                settingsFile(), false, juce::String(), nullptr,
                juce::Array<juce::StandalonePluginHolder::PluginInOuts>(), false);
            useNativeFrame (*mainWindow);
            if (auto* user = settingsFile();
                user != nullptr && user->containsKey ("windowX") && user->containsKey ("windowY"))
                placeFrameAtStoredCorner (*mainWindow);
            mainWindow->setVisible (true);
        }
        else
        {
            windowlessHolder = createPluginHolder();
        }
        if (auto* holder = juce::StandalonePluginHolder::getInstance())
            findAudioDevice (*holder);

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
        const bool saved = saveSession();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
            return;
        }

        // The last edits are not lost without a word: the program stays open to free space or
        // save the sketch elsewhere.
        if (! saved)
        {
            showSessionNotSaved();
            return;
        }

        quit();
    }

    void shutdown() override
    {
        stopRoutingQuitSignals();
        StandaloneSession::workIsIn = nullptr;
        StandaloneSession::keepState = nullptr;
        if (instanceLock != nullptr)
            stopListening();
        instanceLock.reset();
        if (secondSettings == nullptr)
            properties.saveIfNeeded();
        windowlessHolder.reset();
        const bool hadWindow = mainWindow != nullptr;
        const auto framePosition = hadWindow ? frameTopLeft (*mainWindow) : juce::Point<int>();
        mainWindow.reset();
        // The window's own record is its client area; the next start places the frame there.
        if (auto* user = settingsFile(); user != nullptr && hadWindow)
        {
            user->setValue ("windowX", framePosition.x);
            user->setValue ("windowY", framePosition.y);
        }
        const bool stateSaved = secondSettings == nullptr && properties.saveIfNeeded() && ! quitWithoutSaving;
        // The record stays for the next start when the work is elsewhere than in the state.
        if (stateSaved || (secondSettings != nullptr && ! secondKeptWork))
            sessionRecord.remove();
        else
            sessionRecord.release();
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

    // The settings the holder and the window keep their keys in: the program's state file, or a
    // second instance's copy of it that is never written.
    juce::PropertiesFile* settingsFile()
    {
        return secondSettings != nullptr ? secondSettings.get() : properties.getUserSettings();
    }

    // The session record of this instance, after the work left by instances that did not quit
    // cleanly was taken up (the first instance only), and the quit signals.
    void startSession()
    {
        // A home that takes no files is said now, not first at the quit that cannot save.
        juce::Array<juce::File> keptIn { platform::getApplicationDataFolder() };
        if (secondSettings == nullptr)
            keptIn.insert (0, properties.getUserSettings()->getFile().getParentDirectory());
        tellWhenHomeTakesNoFiles (keptIn);

        const auto folder = sessionRecordsFolder();
        TakenUp carried;
        if (secondSettings == nullptr)
            carried = takeUpLeftSessions (folder);
        if (folder != juce::File()
            && sessionRecord.open (folder, secondSettings != nullptr ? platform::SessionRecord::Role::second
                                                                     : platform::SessionRecord::Role::primary)
            && carried.work != juce::File())
            sessionRecord.setWork (carried.work, carried.sketch);
        StandaloneSession::workIsIn = [this] (const juce::File& work, const juce::File& sketch) { sessionRecord.setWork (work, sketch); };
        StandaloneSession::keepState = [this] { return secondSettings != nullptr || saveState(); };
        routeQuitSignals ([]
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
    }

    // The device the user had (the holder opened it, or the default when it is gone) or, after
    // a start without any, the system's default. Without any the log says so at the start; the
    // window says it when something is played (the roll's banner, the voice panel's Play).
    static void findAudioDevice (juce::StandalonePluginHolder& holder)
    {
        if (openDefaultDeviceWhenNoneNamed (holder.deviceManager, holder.getNumInputChannels(), holder.getNumOutputChannels()))
            return;
        std::fputs ("Tonquill: No audio device found. Choose one in gear > Audio Settings... to hear the sketch.\n", stderr);
        std::fflush (stderr);
    }

    // What a start took up: the file the work came from and the sketch's own file.
    struct TakenUp
    {
        juce::File work, sketch;
    };

    // The newest work of a first instance that did not quit cleanly becomes the state the
    // holder restores, as the sketch of the file it was saved in (which its record names: the
    // state of a Save As names the file before); the work other instances left is named.
    TakenUp takeUpLeftSessions (const juce::File& folder)
    {
        TakenUp taken;
        const auto& restored = taken.work;
        auto* state = settingsFile();
        for (const auto& left : platform::SessionRecord::findLeft (folder))
        {
            const auto& work = left.work;
            if (work != juce::File() && work.existsAsFile() && work != restored)
            {
                juce::MemoryBlock bytes;
                const bool takeUp = restored == juce::File() && state != nullptr
                                    && left.role == platform::SessionRecord::Role::primary && ! left.quit;
                platform::FileRead read;
                if (! platform::isRegularFile (work))
                    read.fault = platform::FileReadFault::notRegular;
                else if (takeUp)
                    read = platform::readOutsideFile (work, kMaxWorkBytes, bytes);
                else
                    read = platform::checkOutsideFile (work, kMaxWorkBytes);
                SketchContainerError notSketch {};
                juce::File sketch;
                if (read.ok() && takeUp)
                    notSketch = adoptSketchFile (bytes, left.sketch, sketch);
                else if (read.ok())
                    notSketch = sketchHeadErrorOf (work);
                if (! read.ok() || notSketch != SketchContainerError::none)
                {
                    // A pipe, a device, a file that cannot be read or holds no sketch is no work to
                    // take up; its record is removed below, so the next start does not meet it again.
                    tellAtStart ("The work of the last session could not be read",
                                 work.getFullPathName() + ": "
                                     + (read.ok() ? "not a sketch (" + juce::String (describeSketchContainerError (notSketch)) + ")"
                                                  : read.reason())
                                     + "; its session record was removed");
                }
                else if (takeUp)
                {
                    state->setValue ("filterState", bytes.toBase64Encoding());
                    taken = { work, sketch };
                    tellAtStart ("Tonquill did not quit cleanly last time",
                                 "Restored the work of " + work.getLastModificationTime().formatted ("%Y-%m-%d %H:%M")
                                     + " from " + work.getFileName());
                }
                else
                {
                    tellAtStart ("The sketch of another Tonquill window was kept",
                                 "Kept in " + work.getFullPathName() + " (File > Open Sketch opens it)");
                }
            }
            left.record.deleteFile();
        }
        return taken;
    }

    // Checks that the bytes are a sketch and makes the state name `recorded` as its file, when
    // the record named one; `adopted` is the file the state names then. Why the bytes are no
    // sketch otherwise.
    static SketchContainerError adoptSketchFile (juce::MemoryBlock& bytes, const std::optional<juce::File>& recorded,
                                                 juce::File& adopted)
    {
        SketchContainerError error = SketchContainerError::none;
        auto root = readSketchContainerXml (bytes.getData(), bytes.getSize(), &error);
        if (root == nullptr)
            return error == SketchContainerError::none ? SketchContainerError::invalidXml : error;
        const auto named = root->getStringAttribute ("sketchPath");
        if (! recorded)
        {
            adopted = juce::File::isAbsolutePath (named) ? juce::File (named) : juce::File();
            return SketchContainerError::none;
        }
        const auto path = *recorded != juce::File() ? recorded->getFullPathName() : juce::String();
        if (named != path)
        {
            root->setAttribute ("sketchPath", path);
            bytes = writeSketchContainer (*root);
        }
        adopted = *recorded;
        return SketchContainerError::none;
    }

    // Saves the session as a quit does: the first instance's state into the program's state
    // file, a second instance's work into an autosave of its own (once). False when it could
    // not be written.
    bool saveSession()
    {
        if (secondSettings != nullptr)
        {
            if (secondKeptWork || ! StandaloneSession::keepWork)
                return true;
            const auto kept = StandaloneSession::keepWork();
            if (! kept)
                return false;
            if (*kept != juce::File())
            {
                // An autosave it wrote has told the record already; else the work is in its sketch.
                if (sessionRecord.getWork() != *kept)
                    sessionRecord.setWork (*kept, *kept);
                sessionRecord.markQuit();
                secondKeptWork = true;
            }
            return true;
        }
        return saveState();
    }

    // The first instance's processor state into the program's state file.
    bool saveState()
    {
        if (windowlessHolder != nullptr)
            windowlessHolder->savePluginState();
        if (mainWindow != nullptr)
            mainWindow->getPluginHolder()->savePluginState();
        return properties.saveIfNeeded();
    }

    void showSessionNotSaved()
    {
        if (sessionBox != nullptr)
            return;
        const auto where = secondSettings != nullptr ? getAutosavesFolder() : properties.getUserSettings()->getFile();
        const auto text = sessionNotSavedText (secondSettings != nullptr, where,
                                               platform::folderWriteError (where.getParentDirectory()));
        std::fprintf (stderr, "Tonquill: Could not save the session: %s\n", text.replace ("\n", " ").toRawUTF8());
        std::fflush (stderr);
        auto* box = new juce::AlertWindow ("Could not save the session", text, juce::MessageBoxIconType::WarningIcon);
        box->addButton ("Stay Open", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
        box->addButton ("Quit Without Saving", kQuitWithoutSaving);
        sessionBox = box;
        box->enterModalState (true, juce::ModalCallbackFunction::create ([] (int choice)
        {
            auto* app = dynamic_cast<TonquillStandaloneApp*> (juce::JUCEApplicationBase::getInstance());
            if (app != nullptr && choice == kQuitWithoutSaving)
            {
                app->quitWithoutSaving = true;
                app->quit();
            }
        }), true);
    }

    std::unique_ptr<juce::StandalonePluginHolder> createPluginHolder()
    {
        return std::make_unique<juce::StandalonePluginHolder> (
            settingsFile(), false, juce::String(), nullptr,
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

    static constexpr int kQuitWithoutSaving = 2;

    juce::ApplicationProperties properties;
    // A second instance's settings: the state file's keys as it found them, never written.
    std::unique_ptr<juce::PropertiesFile> secondSettings;
    platform::SessionRecord sessionRecord;
    bool secondKeptWork = false;
    bool quitWithoutSaving = false;
    juce::Component::SafePointer<juce::AlertWindow> sessionBox;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<juce::StandalonePluginHolder> windowlessHolder;
    std::unique_ptr<platform::InstanceLock> instanceLock;
    std::unique_ptr<platform::HandOverListener> handOverListener;
};

} // namespace

} // namespace tq

JUCE_CREATE_APPLICATION_DEFINE (tq::TonquillStandaloneApp)
