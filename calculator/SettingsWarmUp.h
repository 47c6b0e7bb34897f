#pragma once

#include <QFont>
#include <QList>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Reads what the first window needs from the settings and the disk (the
// branding's configuration, ConfigurationStartup, and the language files to
// apply, StartLanguageFiles) on a thread of its own while the toolkit
// connects to the display, which is mostly waiting for the display server.
// Opening the settings store is most of it (SQLite reads its schema), some
// half a millisecond the start would otherwise spend before the first frame.
// Neither needs the application object: the program's folder comes from the
// running program's file either way.
//
// Once the application object exists (ApplicationReady), the thread runs a
// task given then: the program looks up the window's fonts there
// (LookUpFonts), which the window then finds done while it waits for the
// desktop's accessibility bus at its first label.
//
// Made before the application object, on the thread that makes it; nothing
// may read the configuration constants until Wait() has returned, and
// Finish() must return before the application object goes.
class SettingsWarmUp {
public:
    // findLanguageFiles: also look up the language files (the calculator's
    // start; the plan window looks them up itself). first: a task the
    // thread runs before (the program loads the font configuration there),
    // one thread doing both so that they take the processor from the
    // display connection once.
    explicit SettingsWarmUp(bool findLanguageFiles, std::function<void()> first = {});
    ~SettingsWarmUp();
    SettingsWarmUp(const SettingsWarmUp&) = delete;
    SettingsWarmUp& operator=(const SettingsWarmUp&) = delete;

    // Waits for the settings. Where the thread could not run (no thread,
    // or it failed), the configuration is read here instead (and the first
    // task run), so that after this the constants are set either way.
    void Wait();
    // After Wait(): the language files found, if they were looked up.
    std::optional<QStringList> LanguageFiles() const { return m_files; }

    // The application object exists: the thread runs task.
    void ApplicationReady(std::function<void()> task);
    // Waits for the thread to end; without ApplicationReady it ends without
    // touching the toolkit.
    void Finish();

    // Looks up the fonts that fonts() makes (on the calling thread, so that
    // they share nothing with another thread's): the font database, and for
    // a family that is not installed the search for its substitutes, are the
    // process's and kept, so that a window asking for the same fonts finds
    // them done, with the same fonts chosen.
    static void LookUpFonts(QList<QFont> (*fonts)());

private:
    void run();

    bool m_findLanguageFiles;
    std::function<void()> m_first;
    bool m_configured = false;
    std::optional<QStringList> m_files;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_settingsDone = false;
    bool m_taskGiven = false;
    bool m_finishing = false;
    std::function<void()> m_task;
    std::thread m_thread;
};
