#include "framework/profile.h"

#include <QVariant>

namespace {

QString Key(const QString& section, const QString& name) {
    return section + QLatin1Char('/') + name;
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
    m_settings.setValue(Key(section, name), value);
}

void CSettingsStore::WriteProfileString(const QString& section, const QString& name,
                                        const QString& value) {
    m_settings.setValue(Key(section, name), value);
}

void CSettingsStore::DeleteProfileValue(const QString& section, const QString& name) {
    m_settings.remove(Key(section, name));
}

void CSettingsStore::Flush() {
    m_settings.sync();
}
