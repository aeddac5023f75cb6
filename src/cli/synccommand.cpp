/*
 * Links a list to a CalDAV collection, syncs it, or removes the link. RunSync settles the link,
 * the CA file, the password and the document in that order, and only then creates the client that
 * talks to the server. When linking, it finds or makes the collection and saves the link before
 * the sync engine runs, so a sync that fails afterwards leaves the list linked. Client, engine and
 * password store answer through callbacks, which Await turns into plain return values.
 */
#include "cli/synccommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <optional>

#include "cli/arguments.h"
#include "cli/listfile.h"
#include "cli/messages.h"
#include "cli/report.h"
#include "store/quondadoc.h"
#include "sync/caldavclient.h"
#include "sync/daverrortext.h"
#include "sync/documentlist.h"
#include "sync/linking.h"
#include "sync/passwordstore.h"
#include "sync/syncconnection.h"
#include "sync/syncengine.h"
#include "sync/synclink.h"
#include "sync/syncstate.h"

namespace {

// The network runs on an event loop, which needs an application object.
void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    // QCoreApplication keeps references to argc and argv, so these must live as long as it does;
    // hence all are static.
    static int argc = 1;
    static char name[] = "quonda-cli";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// Runs start, which calls its argument once when the work is done, to that moment.
template <typename Answer>
Answer Await(const std::function<void(std::function<void(const Answer&)>)>& start) {
    std::optional<Answer> answer;
    QEventLoop loop;
    // The callback refers to answer and loop on this stack frame, so it must not be called again
    // once Await has returned.
    start([&](const Answer& a) {
        answer = a;
        loop.quit();
    });
    // start may call back before it returns. quit() then has no running loop to stop, and exec()
    // would wait for good, so the loop runs only while there is no answer.
    if (!answer) loop.exec();
    return *answer;
}

QString MessageOf(const DavError& error, const QUrl& url, bool withoutPassword) {
    using namespace CliText;
    // Not a wrong password: there was none to send.
    if (error.kind == DavError::LoginRefused && withoutPassword)
        return Tr(kNoPassword).arg(CalDavClient::ServerOf(url));
    // The texts are passed by position, so their order matters.
    return DavErrorText(
        error, url,
        {Tr(kUnreachable), Tr(kNoAnswer), Tr(kLoginRefused), Tr(kCertificateRefused),
         Tr(kPlainHttpRefused), Tr(kNoCollection), Tr(kStillChanging), Tr(kServerError)});
}

// The password: a file named on the command line, else the environment, else the desktop's
// secret store; none when none of them has one (a server that asks none).
std::optional<QString> FindPassword(const CliRequest& request, const SyncLink& link) {
    // No value means that the named file could not be opened, which has been reported, and RunSync
    // stops. An empty string means that no password was found, and the sync goes on without one.
    if (!request.passwordFile.isEmpty()) {
        QFile file(request.passwordFile);
        if (!file.open(QIODevice::ReadOnly)) {
            ReportMessage(CliText::Tr(CliText::kPasswordFile).arg(request.passwordFile));
            return std::nullopt;
        }
        // Only the first line counts, without its line end: "abc\r\n" gives "abc", while spaces
        // are kept.
        QByteArray line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        return QString::fromUtf8(line);
    }
    // A variable that is set but empty still counts: the password is then empty and the secret
    // store is not asked.
    if (qEnvironmentVariableIsSet("QUONDA_SYNC_PASSWORD"))
        return qEnvironmentVariable("QUONDA_SYNC_PASSWORD");
    if (link.user.isEmpty()) return QString();
    PasswordStore store;
    const PasswordStore::Answer answer =
        Await<PasswordStore::Answer>([&](auto done) { store.Read(PasswordKeyOf(link), done); });
    // A failed read counts as no password. If the server then refuses the login, MessageOf reports
    // the missing password instead of a wrong one.
    return answer.outcome == PasswordStore::Outcome::Done ? answer.password : QString();
}

int Unlink(const QString& file) {
    if (!LoadSyncLink(file)) {
        ReportMessage(CliText::Tr(CliText::kNotLinked).arg(QDir::toNativeSeparators(file)));
        return kExitRefused;
    }
    // The link is removed before the message is written, so a failed write returns kExitRefused
    // although the unlinking has been done.
    UnlinkList(file);
    return WriteOutput((CliText::Tr(CliText::kUnlinked).arg(QDir::toNativeSeparators(file)) + '\n')
                           .toStdString())
               ? kExitDone
               : kExitRefused;
}

}  // namespace

int RunSync(const CliRequest& request) {
    EnsureApplication();
    if (request.unlink) return Unlink(request.file);

    const std::optional<SyncLink> existing = LoadSyncLink(request.file);
    const bool linking = !request.url.isEmpty();
    if (!linking && !existing) {
        ReportMessage(CliText::Tr(CliText::kNotLinked).arg(request.file));
        return kExitRefused;
    }
    SyncLink link = existing.value_or(SyncLink());
    if (linking) {
        // Linking starts from an empty link, so no user, CA file or collection of an earlier link
        // carries over.
        link = SyncLink();
        link.url = QUrl::fromUserInput(request.url);
        link.user = request.user.isEmpty() ? link.url.userName() : request.user;
        // Drops the user name and any password from the URL, so that neither is saved with it; the
        // name therefore has to be read first.
        link.url.setUserInfo(QString());
        if (!request.caFile.isEmpty()) link.caFile = QFileInfo(request.caFile).absoluteFilePath();
    } else if (!request.user.isEmpty()) {
        // Without linking, a user or CA file from the command line serves this run only, because
        // the link is saved only when linking.
        link.user = request.user;
    }
    if (!request.caFile.isEmpty() && !linking)
        link.caFile = QFileInfo(request.caFile).absoluteFilePath();

    // The CA file is told of before the password is looked for.
    DavSettings settings;
    QString why;
    // The empty password is a placeholder for this check; the real one is filled in below, before
    // the client and the engine receive the settings.
    if (!SettingsOfLink(link, QString(), &settings, &why)) {
        ReportMessage(CliText::Tr(CliText::kCaFile).arg(link.caFile, why));
        return kExitRefused;
    }
    const std::optional<QString> password = FindPassword(request, link);
    if (!password) return kExitRefused;
    settings.password = *password;

    // The list first: a file that cannot be read is never linked or synced.
    auto doc = std::make_unique<CQuondaDoc>();
    // When linking, a path where nothing exists gives an empty list to sync into.
    if (!OpenList(*doc, request.file, linking)) return kExitRefused;

    CalDavClient client(settings);
    if (linking) {
        const QString listName = QFileInfo(request.file).completeBaseName();
        std::pair<DavError, CollectionInfo> found =
            Await<std::pair<DavError, CollectionInfo>>([&](auto done) {
                FindOrMakeCollection(client, link.url, request.collection, listName,
                                     [done](const DavError& e, const CollectionInfo& c) {
                                         // Await carries a single value, so the two results travel
                                         // as a pair.
                                         done({e, c});
                                     });
            });
        if (!found.first.ok()) {
            ReportMessage(MessageOf(found.first, link.url, settings.password.isEmpty()));
            return kExitRefused;
        }
        // The engine works on this address and not on link.url, so later runs use the saved
        // collection without looking for it again.
        link.collection = found.second.url;
        link.collectionName = CollectionName(found.second);
        if (!SaveSyncLink(request.file, link)) {
            ReportMessage(
                CliText::Tr(CliText::kLinkNotSaved).arg(QDir::toNativeSeparators(request.file)));
            return kExitRefused;
        }
    }

    SyncEngine engine(SyncedListOf(*doc), SyncStatePath(request.file), link.collection, settings);
    const SyncReport report =
        Await<SyncReport>([&](auto done) { engine.Run([done](const SyncReport& r) { done(r); }); });
    if (report.saveFailed) return kExitRefused;  // the save said why
    // Refused tasks are reported before the general error, so they are named even when the run as
    // a whole failed.
    for (const RefusedTask& task : report.refused) {
        ReportMessage(RefusedTaskText(
            task, link.collection,
            {CliText::Tr(CliText::kTaskNotGiven), CliText::Tr(CliText::kTaskNotTaken),
             CliText::Tr(CliText::kTaskLeftAsThere)}));
    }
    if (!report.error.ok()) {
        ReportMessage(MessageOf(report.error, link.collection, settings.password.isEmpty()));
        return kExitRefused;
    }
    if (!report.stateError.isEmpty()) {
        ReportMessage(CliText::Tr(CliText::kStateNotSaved).arg(report.stateError));
        return kExitRefused;
    }
    // What fit is synced and kept, but the list is not the server's: no success to a script.
    if (report.leftForRoom > 0) {
        ReportMessage(CliText::Tr(CliText::kLeftForRoom).arg(report.leftForRoom));
        return kExitRefused;
    }
    if (!report.refused.empty()) return kExitRefused;  // each was told above
    // Reached only when no task was refused or left out and no error was reported, so the summary
    // stands for a complete sync.
    const QString summary = CliText::Tr(CliText::kSynced)
                                .arg(report.sent)
                                .arg(report.received)
                                .arg(report.keptExcluded);
    return WriteOutput((summary + '\n').toStdString()) ? kExitDone : kExitRefused;
}
