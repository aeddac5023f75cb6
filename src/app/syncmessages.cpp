/*
 * Turns a failed sync's DavError and the address it was for into one translated sentence, empty
 * when there was no error; kinds without a sentence of their own share a general one.
 */
#include "app/syncmessages.h"

#include "programtext.h"
#include "sync/caldavclient.h"

QString ServerOf(const QUrl& url) {
    return CalDavClient::ServerOf(url);
}

QString SyncErrorText(const DavError& error, const QUrl& url) {
    using namespace ProgramText;
    const QString server = ServerOf(url);
    switch (error.kind) {
        case DavError::None:
            return QString();
        case DavError::Network:
            return Tr(kSyncUnreachable).arg(server);
        case DavError::Timeout:
            return Tr(kSyncNoAnswer).arg(server);
        case DavError::LoginRefused:
            return Tr(kSyncLoginRefused).arg(server);
        case DavError::CertificateRefused:
            return Tr(kSyncCertificateRefused)
                .arg(server, QString::fromLatin1(error.certificateSha256));
        case DavError::PlainHttpRefused:
            // The whole address is shown here, not just the server, with any user name and
            // password taken out.
            return Tr(kSyncPlainHttpRefused).arg(url.toString(QUrl::RemoveUserInfo));
        case DavError::NotFound:
            return Tr(kSyncNoCollection).arg(url.toString(QUrl::RemoveUserInfo));
        case DavError::PreconditionFailed:
            return Tr(kSyncStillChanging).arg(server);
        case DavError::SyncTokenInvalid:
        case DavError::Server:
        case DavError::Protocol:
            break;
    }
    // Status 503 with the message Busy reads "503 Busy"; a status of 0 adds no number and leaves
    // the message alone.
    return Tr(kSyncServerError)
        .arg(server, error.httpStatus ? QString::number(error.httpStatus) + ' ' + error.message
                                      : error.message);
}
