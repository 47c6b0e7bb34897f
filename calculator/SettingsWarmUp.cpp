#include "calculator/SettingsWarmUp.h"

#include "customisation/ConfigStartup.h"
#include "translation/LanguageSelection.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QThread>
#include <exception>
#include <system_error>
#include <utility>

SettingsWarmUp::SettingsWarmUp(bool findLanguageFiles, std::function<void()> first)
    : m_findLanguageFiles(findLanguageFiles)
    , m_first(std::move(first))
{
    // Qt takes the first thread that asks for its thread data for the main
    // thread; the worker makes objects, so this thread asks first.
    QThread::currentThread();
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // No thread: Wait() does the work.
    }
}

SettingsWarmUp::~SettingsWarmUp()
{
    Finish();
}

void SettingsWarmUp::run()
{
    try {
        if (m_first)
            std::exchange(m_first, nullptr)();
        ConfigurationStartup();
        m_configured = true;
        if (m_findLanguageFiles)
            m_files = StartLanguageFiles();
    } catch (const std::exception&) {
        // Whatever is missing is read again on the waiting thread.
        m_files.reset();
    }
    std::function<void()> task;
    {
        std::unique_lock lock(m_mutex);
        m_settingsDone = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_taskGiven || m_finishing; });
        if (!m_taskGiven)
            return;
        task = std::move(m_task);
    }
    try {
        task();
    } catch (const std::exception&) {
        // The window does it itself.
    }
}

void SettingsWarmUp::LookUpFonts(QList<QFont> (*fonts)())
{
    QFontDatabase::families();
    for (const QFont& font : fonts())
        QFontInfo(font).family();
}

void SettingsWarmUp::Wait()
{
    if (m_thread.joinable()) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_settingsDone; });
    }
    if (m_first)
        std::exchange(m_first, nullptr)();
    if (!m_configured) {
        ConfigurationStartup();
        m_configured = true;
    }
}

void SettingsWarmUp::ApplicationReady(std::function<void()> task)
{
    std::lock_guard lock(m_mutex);
    m_task = std::move(task);
    m_taskGiven = bool(m_task);
    m_changed.notify_all();
}

void SettingsWarmUp::Finish()
{
    {
        std::lock_guard lock(m_mutex);
        m_finishing = true;
        m_changed.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
}
