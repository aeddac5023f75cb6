/*
 * Hands the program's sentences for a failed sync to DavErrorText. They are matched by position,
 * so a sentence added or moved here must follow the type it takes.
 */
#include "dialogs/syncmessages.h"

#include "programtext.h"
#include "sync/daverrortext.h"

QString SyncErrorText(const DavError& error, const QUrl& url) {
    using namespace ProgramText;
    return DavErrorText(error, url,
                        {Tr(kSyncUnreachable), Tr(kSyncNoAnswer), Tr(kSyncLoginRefused),
                         Tr(kSyncCertificateRefused), Tr(kSyncPlainHttpRefused),
                         Tr(kSyncNoCollection), Tr(kSyncStillChanging), Tr(kSyncServerError)});
}
