// The sentence that tells a user why the task server refused or failed. Both programs say the
// same things, each from its own texts, so the choice of sentence lives here once.
#pragma once

#include <QString>
#include <QUrl>

struct DavError;

// One sentence per kind of failure: "%1" is the server (scheme, host and port) or, where noted,
// the URL without its user part.
struct DavErrorTexts {
    QString unreachable;
    QString noAnswer;
    QString loginRefused;
    QString certificateRefused;  // "%2": the certificate's SHA-256 fingerprint
    QString plainHttpRefused;    // "%1": the URL
    QString noCollection;        // "%1": the URL
    QString stillChanging;
    QString serverError;  // "%2": the HTTP status and the server's message
};

// The sentence for error, which happened on url; empty when there was none.
QString DavErrorText(const DavError& error, const QUrl& url, const DavErrorTexts& texts);
