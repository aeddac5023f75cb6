/*
 * Hashes a list's resolved path into a fixed-length file name, so links to one list share its
 * state.
 */
#include "store/liststate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include "framework/ownfiles.h"

QString SyncKeyOf(const QString& listFile) {
    const QFileInfo info(listFile);
    // Empty when the file does not exist; the absolute path, links unresolved, is then the key.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QString ListStatePath(const QString& folder, const QString& listFile) {
    // Keeps 32 of 64 hex digits; another cut would orphan existing state files.
    const QByteArray hash =
        QCryptographicHash::hash(SyncKeyOf(listFile).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return OwnFilesFolder(OwnFiles::Data) + QLatin1Char('/') + folder + QLatin1Char('/') +
           QString::fromLatin1(hash) + QStringLiteral(".state");
}
