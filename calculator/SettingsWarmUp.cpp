#include "calculator/SettingsWarmUp.h"

#include "customisation/ConfigStartup.h"
#include "translation/LanguageSelection.h"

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
    if (m_thread.joinable())
        m_thread.join();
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
}

void SettingsWarmUp::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_first)
        std::exchange(m_first, nullptr)();
    if (!m_configured) {
        ConfigurationStartup();
        m_configured = true;
    }
}
