#include "framework/profile.h"

#include <QVariant>

#include "framework/logging.h"

namespace {

QString Key(const QString& section, const QString& name) {
    return section + QLatin1Char('/') + name;
}

// The user is never told that a setting was not kept; the developer may ask to be.
void WarnIfNotWritable(const QSettings& settings, const QString& key) {
    if (!settings.isWritable()) {
        qCWarning(lcSettings) << "cannot keep" << key << "in" << settings.fileName();
    }
}

void WarnIfNotSynced(const QSettings& settings) {
    if (settings.status() != QSettings::NoError) {
        qCWarning(lcSettings) << "settings not written to" << settings.fileName() << "status"
                              << settings.status();
    }
}

}  // namespace

CSettingsStore::CSettingsStore(const QString& organisation, const QString& application)
    : m_settings(organisation, application) {}

int CSettingsStore::GetProfileInt(const QString& section, const QString& name, int defaultValue) {
    const QVariant value = m_settings.value(Key(section, name));
    switch (value.typeId()) {
        case QMetaType::Int:
            return value.toInt();
        case QMetaType::QString: {
            // An INI file gives back every number as text; anything but a whole 32-bit decimal
            // number is not one of ours.
            bool ok = false;
            const int parsed = value.toString().toInt(&ok, 10);
            return ok ? parsed : defaultValue;
        }
        default:
            return defaultValue;
    }
}

QString CSettingsStore::GetProfileString(const QString& section, const QString& name,
                                         const QString& defaultValue) {
    const QVariant value = m_settings.value(Key(section, name));
    // A list (an unquoted comma in a hand-edited file) or a number written by this process is
    // not a text value.
    return value.typeId() == QMetaType::QString ? value.toString() : defaultValue;
}

void CSettingsStore::WriteProfileInt(const QString& section, const QString& name, int value) {
    WarnIfNotWritable(m_settings, Key(section, name));
    m_settings.setValue(Key(section, name), value);
}

void CSettingsStore::WriteProfileString(const QString& section, const QString& name,
                                        const QString& value) {
    WarnIfNotWritable(m_settings, Key(section, name));
    m_settings.setValue(Key(section, name), value);
}

void CSettingsStore::DeleteProfileValue(const QString& section, const QString& name) {
    m_settings.remove(Key(section, name));
}

void CSettingsStore::Flush() {
    m_settings.sync();
    WarnIfNotSynced(m_settings);
}

CSettingsStore::~CSettingsStore() {
    // QSettings would write on its own when it goes; done here so that a failure is seen.
    m_settings.sync();
    WarnIfNotSynced(m_settings);
}
