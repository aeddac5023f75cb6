// The sentence that tells a user why the task server refused or failed. Both programs say the
// same things, each from its own texts, so the choice of sentence lives here once.
#pragma once

#include <QString>
#include <QUrl>

struct DavError;
struct RefusedTask;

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

// The sentences for a task the server would not give or take: "%1" is the server, "%2" the task,
// "%3" the HTTP status; leftAsThere (no status: the server's copy could not take the change, so
// the task was set back to the server's version) has no "%3".
struct RefusedTaskTexts {
    QString notGiven;
    QString notTaken;
    QString leftAsThere;
};

// The sentence for task, refused by the server of collection.
QString RefusedTaskText(const RefusedTask& task, const QUrl& collection,
                        const RefusedTaskTexts& texts);
