#include "framework/fonts.h"

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QString>
#include <QStringList>
#include <system_error>

QFont TemplateFont(const char* face, int pointSize) {
    const QString family = QString::fromUtf8(face);
    const QStringList standIns = QFont::substitutes(family);
    return QFont(standIns.isEmpty() ? family : standIns.first(), pointSize);
}

FontConfigWarmUp::FontConfigWarmUp() {
    // fontconfig is safe across threads: the font database, when Qt first asks, takes the
    // configuration this loaded, or waits for it.
    try {
        m_thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: the font database reads it when it first needs it, as without.
    }
}

FontConfigWarmUp::~FontConfigWarmUp() {
    if (m_thread.joinable()) m_thread.join();
}

void InstallProgramFont() {
    QApplication::setFont(QFont(QStringLiteral("IPAGothic"), 9));
}
