#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#include "app/syncmodule.h"

std::unique_ptr<WindowSync> NewListSync(CMainFrame& frame, CSettingsStore& settings, QString* why) {
    // Beside the program in the build tree; installed, in the program's own folder of the
    // libraries, found from the program's place so that a staged or unpacked copy finds its own.
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString name = QStringLiteral(QUONDA_SYNC_MODULE);
    QString path = programDir + '/' + name;
    if (!QFileInfo::exists(path))
        path = programDir + QStringLiteral("/" QUONDA_SYNC_MODULE_DIR "/") + name;
    QLibrary module(path);
    // Every symbol now: one missing is a failed load here, not a crash in the middle of a sync.
    // The module stays loaded for good (QLibrary's destructor does not unload it): the sync's
    // code runs from it until the program ends.
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!module.load()) {
        *why = module.errorString();
        return nullptr;
    }
    const auto make = reinterpret_cast<NewListSyncFunction>(module.resolve(kNewListSyncSymbol));
    if (make == nullptr) {
        *why = module.errorString();
        return nullptr;
    }
    return std::unique_ptr<WindowSync>(make(&frame, &settings));
}
