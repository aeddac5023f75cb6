// CSettingsStore: the per-user settings the program keeps between runs, as sections of named
// integers and texts under the settings root (organisation and application name). On Linux an
// INI file under the user's configuration folder; on Windows the registry key of that name.
// Virtual, so that a test can watch what is read and written, and in which order.
#pragma once

#include <QSettings>
#include <QString>

class CSettingsStore {
public:
    CSettingsStore(const QString& organisation, const QString& application);
    virtual ~CSettingsStore();
    CSettingsStore(const CSettingsStore&) = delete;
    CSettingsStore& operator=(const CSettingsStore&) = delete;

    // The stored integer, or defaultValue when the value is missing or holds no 32-bit integer.
    virtual int GetProfileInt(const QString& section, const QString& name, int defaultValue);
    // The stored text, or defaultValue when the value is missing or holds no single text.
    virtual QString GetProfileString(const QString& section, const QString& name,
                                     const QString& defaultValue = QString());
    // Create or replace a value. A write the store cannot keep is lost without a word.
    virtual void WriteProfileInt(const QString& section, const QString& name, int value);
    virtual void WriteProfileString(const QString& section, const QString& name,
                                    const QString& value);
    // Removes a value, so that it reads as its default again.
    virtual void DeleteProfileValue(const QString& section, const QString& name);

    // Hands everything written so far to the file now rather than at destruction.
    virtual void Flush();

private:
    QSettings m_settings;
};
