/*
 * Turns a failure, or a task that could not be synced, into one sentence by choosing among the
 * caller's templates and filling their placeholders. Neither function keeps state.
 */
#include "sync/daverrortext.h"

#include "sync/caldavclient.h"
#include "sync/syncengine.h"

QString DavErrorText(const DavError& error, const QUrl& url, const DavErrorTexts& texts) {
    const QString server = CalDavClient::ServerOf(url);
    // The user name and password a URL may carry must not show up in a message.
    const QString where = url.toString(QUrl::RemoveUserInfo);
    switch (error.kind) {
        case DavError::None:
            return QString();
        case DavError::Network:
            return texts.unreachable.arg(server);
        case DavError::Timeout:
            return texts.noAnswer.arg(server);
        case DavError::LoginRefused:
            return texts.loginRefused.arg(server);
        case DavError::CertificateRefused:
            return texts.certificateRefused.arg(
                server, CalDavClient::ReadableFingerprint(error.certificateSha256));
        case DavError::PlainHttpRefused:
            return texts.plainHttpRefused.arg(where);
        case DavError::NotFound:
            return texts.noCollection.arg(where);
        case DavError::PreconditionFailed:
            return texts.stillChanging.arg(server);
        case DavError::SyncTokenInvalid:
        case DavError::UidConflict:
        case DavError::Server:
        case DavError::Protocol:
            break;
    }
    // The kinds that break out of the switch end here. A status of 0 is left out, so the message
    // stands alone; 503 with "Busy" reads "503 Busy".
    return texts.serverError.arg(server, error.httpStatus ? QString::number(error.httpStatus) +
                                                                QLatin1Char(' ') + error.message
                                                          : error.message);
}

QString RefusedTaskText(const RefusedTask& task, const QUrl& collection,
                        const RefusedTaskTexts& texts) {
    const QString server = CalDavClient::ServerOf(collection);
    // No status: the server never saw the change, which its copy could not take.
    if (task.write && task.httpStatus == 0) return texts.leftAsThere.arg(server, task.text);
    // One arg() call fills every placeholder in a single pass, so a "%3" typed in the task's text
    // stays as it is; chained calls would replace it.
    return (task.write ? texts.notTaken : texts.notGiven)
        .arg(server, task.text, QString::number(task.httpStatus));
}
