// SyncSettingsDlg: links a list file to a task collection on a CalDAV server, dialog 132: the
// server's URL, the user and the password, the collections found there or a name for a new
// one, a test of the connection, and 解除 to forget the link. Questions to the server run on the
// event loop, so the dialog stays usable while it waits. A certificate that cannot be verified
// is trusted only when the user ticks the box that names its fingerprint.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

#include "framework/dialog.h"
#include "resource.h"
#include "sync/caldavclient.h"
#include "sync/synclink.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class SyncSettingsDlg : public CDialog {
    Q_OBJECT
public:
    // What DoModal returns after 解除.
    static constexpr int IDUNLINK = IDC_SYNC_UNLINK;

    // listFile names the list the link is for; its base name names a new collection.
    SyncSettingsDlg(QWidget* parent, QString listFile);
    ~SyncSettingsDlg() override;

    // In: the link as it is (none: not linked) and the password the program holds for it,
    // which the dialog uses but never shows. Out after IDOK: the new link, and the password
    // typed (empty when the user left the field empty and kept the one held).
    std::optional<SyncLink> m_link;
    QString m_password;

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    // Links: to the collection chosen in the list, else to the one named (or named after the
    // file), made when the server has none. The dialog ends once the server has answered.
    void OnOK() override;

private:
    void OnFind();
    void OnTest();
    void OnUnlink();

    QUrl Url() const;
    DavSettings Settings() const;
    // A new client for the fields as they are now; the one before is dropped with its answers.
    CalDavClient& NewClient();
    void SetBusy(bool busy);
    void ShowStatus(const QString& text);
    // Tells why the server failed; a refused certificate offers the box that trusts it.
    void ShowError(const DavError& error, const QUrl& url);
    void ShowCollections(const QList<CollectionInfo>& collections);
    SyncLink LinkTo(const QUrl& collection) const;

    QString m_listFile;
    QByteArray m_offeredPin;  // the fingerprint the trust box names
    std::unique_ptr<CalDavClient> m_client;

    QLineEdit* m_urlEdit = nullptr;
    QLineEdit* m_userEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QPushButton* m_findButton = nullptr;
    QListWidget* m_collections = nullptr;
    QLineEdit* m_newNameEdit = nullptr;
    QCheckBox* m_trustCheck = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_testButton = nullptr;
    QPushButton* m_unlinkButton = nullptr;
    QPushButton* m_okButton = nullptr;
};
