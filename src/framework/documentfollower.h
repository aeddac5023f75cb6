// CDocumentFollower: keeps a document in step with its file when another program changes it.
// Watches the file and its folder (a file replaced by a rename or deleted and made again is a
// new file, which a watch on the old one never sees), waits until the events settle, then reads
// the file again into an unmodified document. A moment in which the file is missing, empty or
// unreadable is waited out; a file gone for good leaves the document modified, so that its tasks
// are saved again or asked about. The document's own saves change nothing: the file is then the
// version it wrote.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class CDocument;
class QFileSystemWatcher;
class QTimer;

class CDocumentFollower : public QObject {
    Q_OBJECT
public:
    // reloaded is called after the document took the file's new contents; mayReload says whether
    // that may happen now (not while a dialog works on the document, say): if not, the check is
    // made again later.
    CDocumentFollower(CDocument& document, std::function<void()> reloaded,
                      std::function<bool()> mayReload, QObject* parent = nullptr);
    ~CDocumentFollower() override;

    // Watches the document's file as its path now is; nothing while it has none.
    void Follow();
    const QString& FollowedPath() const { return m_path; }

    // How long the events must have settled before the file is looked at, and how many such
    // waits a missing, empty or unreadable file is given before it counts as gone or damaged.
    void SetSettleInterval(int milliseconds);
    int SettleInterval() const { return m_settleMs; }
    static constexpr int kDefaultSettleMs = 250;
    static constexpr int kPatience = 6;

    // The settle timer's handler: looks at the file and follows it.
    void Check();
    // Whether a check is waiting for the events to settle.
    bool CheckPending() const;

private:
    void OnEvent();
    void CheckAgainLater();

    CDocument& m_document;
    std::function<void()> m_reloaded;
    std::function<bool()> m_mayReload;
    QFileSystemWatcher* m_watcher;
    QTimer* m_settle;
    QString m_path;
    int m_settleMs = kDefaultSettleMs;
    int m_waits = 0;
};
