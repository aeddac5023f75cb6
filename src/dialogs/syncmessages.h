// What the window says when the task server refused or failed: one sentence per kind of
// failure, naming the server, for the sync settings dialog and the message after a sync.
#pragma once

#include <QString>
#include <QUrl>

struct DavError;

// The sentence for error, which happened on url.
QString SyncErrorText(const DavError& error, const QUrl& url);
