/*
 * Points the settings folder at a fresh temporary folder for each test, closes all stores, and
 * restores the previous folder afterwards.
 */
#pragma once

#include "platform/registry/RegistryStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Every test starts on an empty store of its own.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldDir = qgetenv("FOCIMO_SETTINGS_DIR");
        qputenv("FOCIMO_SETTINGS_DIR", m_dir.path().toUtf8());
        registry::CloseAll();
    }
    void TearDown() override
    {
        registry::SetRootReadOnly(HKEY_CURRENT_USER, false);
        registry::SetRootReadOnly(HKEY_LOCAL_MACHINE, false);
        registry::CloseAll();
        qputenv("FOCIMO_SETTINGS_DIR", m_oldDir);
    }
    // Uses EXPECT rather than ASSERT because a fatal assertion cannot return a value, so on
    // failure the test goes on and callers get a null key.
    std::unique_ptr<registry::Key> create(const QString& path, HKEY root = HKEY_CURRENT_USER)
    {
        QString error;
        auto key = registry::Key::Open(root, path, true, registry::Key::Access::Write, &error);
        EXPECT_TRUE(key) << error.toStdString();
        return key;
    }

    QTemporaryDir m_dir;
    QByteArray m_oldDir;
};
