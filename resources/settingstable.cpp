/*
 * Turns a setting's description into one call on the store the caller passes in. The description's
 * type picks the overload, so a number cannot be read or written as a string by mistake.
 */
#include "settingstable.h"

#include "framework/profile.h"

namespace ProgramSettings {

int Read(CSettingsStore& settings, const IntSetting& setting) {
    return settings.GetProfileInt(QString::fromUtf8(setting.section),
                                  QString::fromUtf8(setting.key), setting.defaultValue);
}

QString Read(CSettingsStore& settings, const StringSetting& setting) {
    // A StringSetting has no default of its own, so the fallback is a null QString, for which
    // isEmpty() is true.
    return settings.GetProfileString(QString::fromUtf8(setting.section),
                                     QString::fromUtf8(setting.key), QString());
}

void Write(CSettingsStore& settings, const IntSetting& setting, int value) {
    settings.WriteProfileInt(QString::fromUtf8(setting.section), QString::fromUtf8(setting.key),
                             value);
}

void Write(CSettingsStore& settings, const StringSetting& setting, const QString& value) {
    settings.WriteProfileString(QString::fromUtf8(setting.section), QString::fromUtf8(setting.key),
                                value);
}

}  // namespace ProgramSettings
