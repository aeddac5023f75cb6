/*
 * Turns the server's URL, the login and a chosen or named collection into a SyncLink. Finding and
 * testing each check the URL, disable the buttons and ask through a new CalDavClient; its answer
 * enables them again and then shows a result or an error. OK asks the server only when no listed
 * collection settles the matter, and then closes from the answer. m_client holds one client at a
 * time, so replacing or resetting it gives up the question under way. m_link and m_password change
 * only when OK succeeds.
 */
#include "dialogs/syncsettingsdlg.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "dialogs/syncmessages.h"
#include "framework/dialogtemplate.h"
#include "programtext.h"
#include "sync/linking.h"
#include "sync/syncconnection.h"

namespace {

// How long a question from the dialog may wait: the user is watching.
constexpr int kDialogTimeoutMs = 15000;

// The fingerprint whole, in the form openssl prints it, broken after its sixteenth pair: on one
// line it is wider than the dialog.
QString FingerprintOnTwoLines(const QByteArray& hex) {
    const QString readable = CalDavClient::ReadableFingerprint(hex);
    // Each pair takes two digits and a colon, so 48 characters are sixteen pairs. The 95
    // characters of a SHA-256 fingerprint split into 48, ending in a colon, and 47.
    constexpr int kHalf = 16 * 3;
    return readable.size() > kHalf ? readable.left(kHalf) + QLatin1Char('\n') + readable.mid(kHalf)
                                   : readable;
}

}  // namespace

SyncSettingsDlg::SyncSettingsDlg(QWidget* parent, QString listFile)
    : CDialog(IDD_SYNC_SETTINGS, parent), m_listFile(std::move(listFile)) {
    connect(qobject_cast<QPushButton*>(GetDlgItem(IDC_SYNC_FIND)), &QPushButton::clicked, this,
            [this] { OnFind(); });
    connect(qobject_cast<QPushButton*>(GetDlgItem(IDC_SYNC_TEST)), &QPushButton::clicked, this,
            [this] { OnTest(); });
    connect(qobject_cast<QPushButton*>(GetDlgItem(IDC_SYNC_UNLINK)), &QPushButton::clicked, this,
            [this] { OnUnlink(); });
}

SyncSettingsDlg::~SyncSettingsDlg() = default;

void SyncSettingsDlg::DoDataExchange() {
    CDialog::DoDataExchange();
    BindControl(IDC_SYNC_URL, m_urlEdit);
    BindControl(IDC_SYNC_USER, m_userEdit);
    BindControl(IDC_SYNC_PASSWORD, m_passwordEdit);
    BindControl(IDC_SYNC_FIND, m_findButton);
    BindControl(IDC_SYNC_COLLECTIONS, m_collections);
    BindControl(IDC_SYNC_NEW_NAME, m_newNameEdit);
    BindControl(IDC_SYNC_TRUST, m_trustCheck);
    BindControl(IDC_SYNC_STATUS, m_status);
    BindControl(IDC_SYNC_TEST, m_testButton);
    BindControl(IDC_SYNC_UNLINK, m_unlinkButton);
    BindControl(IDOK, m_okButton);
}

bool SyncSettingsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_status->setWordWrap(true);
    // Shows the name a new collection gets when the field stays empty. Only the last suffix is
    // cut: "work.old.qndlst" gives "work.old".
    m_newNameEdit->setPlaceholderText(QFileInfo(m_listFile).completeBaseName());
    m_unlinkButton->setEnabled(m_link.has_value());
    m_trustCheck->hide();
    m_trustCheck->setChecked(false);
    // Collections found at another server are no choice for this one, nor is a late answer
    // about the URL as it was.
    connect(m_urlEdit, &QLineEdit::textEdited, this, [this] {
        // textEdited comes from typing and not from setText, so filling in the linked URL below
        // does not run this.
        m_client.reset();
        // The dropped client no longer delivers the answer that would have enabled the buttons.
        SetBusy(false);
        ShowStatus(QString());
        m_collections->clear();
    });
    if (m_link) {
        m_urlEdit->setText(m_link->url.toString());
        m_userEdit->setText(m_link->user);
        if (!m_password.isEmpty())
            m_passwordEdit->setPlaceholderText(ProgramText::Tr(ProgramText::kSyncPasswordKept));
        // The linked collection is listed and current before the server has answered, so OK can
        // keep it even when the server is out of reach, and ShowCollections finds it as the choice
        // to restore.
        auto* item = new QListWidgetItem(
            CollectionName({m_link->collection, m_link->collectionName, true, false}));
        item->setData(Qt::UserRole, m_link->collection);
        m_collections->addItem(item);
        m_collections->setCurrentItem(item);
        // Trusted before: the box stays ticked until the user takes the trust back.
        if (!m_link->pinnedSha256.isEmpty()) {
            // Set before OnFind below, whose settings take the fingerprint from here through
            // LinkTo while the box is ticked.
            m_offeredPin = m_link->pinnedSha256;
            m_trustCheck->setChecked(true);
            m_trustCheck->show();
        }
        // The collections by their names, and at once a test of the link as it is.
        OnFind();
    }
    return true;
}

// The URL as typed, with a missing scheme filled in. An empty field gives one without a host,
// which the callers refuse before they ask anything.
QUrl SyncSettingsDlg::Url() const {
    QUrl url = QUrl::fromUserInput(m_urlEdit->text().trimmed());
    // A login typed into the URL is cut out, so that it comes from its own fields only and a
    // password does not end up in the link's URL.
    url.setUserInfo(QString());
    return url;
}

// Goes through a link, as a sync does, so that the user, the CA file and the ticked fingerprint
// count here too. The collection stays empty because each question names its own URL. A typed
// password goes before the one held.
DavSettings SyncSettingsDlg::Settings() const {
    DavSettings settings;
    QString ignored;  // a CA file that went missing shows as a refused certificate
    SettingsOfLink(LinkTo(QUrl()),
                   m_passwordEdit->text().isEmpty() ? m_password : m_passwordEdit->text(),
                   &settings, &ignored);
    // After SettingsOfLink, so that nothing it fills in replaces the dialog's own limit.
    settings.timeoutMs = kDialogTimeoutMs;
    return settings;
}

// The settings are fixed when the client is made, so a changed user, password or trust box counts
// from the next question on. The reference holds until the next call or a reset of m_client.
CalDavClient& SyncSettingsDlg::NewClient() {
    m_client = std::make_unique<CalDavClient>(Settings());
    return *m_client;
}

// Only the buttons that start a question or confirm are disabled; 解除 stays usable during the wait.
// Going idle leaves the status text alone, so the caller has to replace the waiting message.
void SyncSettingsDlg::SetBusy(bool busy) {
    for (QPushButton* button : {m_findButton, m_testButton, m_okButton}) button->setEnabled(!busy);
    if (busy) ShowStatus(ProgramText::Tr(ProgramText::kSyncAsking));
}

void SyncSettingsDlg::ShowStatus(const QString& text) {
    SetStaticText(m_status, text);
}

// Two failures the user can settle in the dialog come before the general sentence: a refused
// certificate whose fingerprint is known, and a refused login with no password given. A
// certificate refused without a fingerprint gets the general sentence, as there is nothing to pin.
void SyncSettingsDlg::ShowError(const DavError& error, const QUrl& url) {
    if (error.kind == DavError::CertificateRefused && !error.certificateSha256.isEmpty()) {
        m_offeredPin = error.certificateSha256;
        // Unticked, since a tick given for an earlier certificate must not count for this one. A
        // new tick takes effect with the next question or with OK.
        m_trustCheck->setChecked(false);
        m_trustCheck->show();
        ShowStatus(
            ProgramText::Tr(ProgramText::kSyncTrustOffer)
                .arg(CalDavClient::ServerOf(url), FingerprintOnTwoLines(error.certificateSha256)));
        return;
    }
    if (error.kind == DavError::LoginRefused && Settings().password.isEmpty()) {
        ShowStatus(
            ProgramText::Tr(ProgramText::kSyncPasswordWanted).arg(CalDavClient::ServerOf(url)));
        return;
    }
    ShowStatus(SyncErrorText(error, url));
}

void SyncSettingsDlg::ShowCollections(const QList<CollectionInfo>& collections) {
    // Read before clear(), which deletes the items. The choice is found again by its URL, since
    // the name shown may have changed.
    const QUrl chosen = m_collections->currentItem() != nullptr
                            ? m_collections->currentItem()->data(Qt::UserRole).toUrl()
                            : QUrl();
    m_collections->clear();
    int found = 0;
    for (const CollectionInfo& collection : collections) {
        // Left out of the count as well: of three collections, one without tasks, the status
        // reports 2.
        if (!collection.holdsTasks) continue;
        auto* item = new QListWidgetItem(CollectionName(collection));
        item->setData(Qt::UserRole, collection.url);
        item->setToolTip(collection.url.toString());
        m_collections->addItem(item);
        if (collection.url == chosen) m_collections->setCurrentItem(item);
        ++found;
    }
    ShowStatus(found > 0 ? ProgramText::Tr(ProgramText::kSyncFound).arg(found)
                         : ProgramText::Tr(ProgramText::kSyncNoneFound));
}

void SyncSettingsDlg::OnFind() {
    const QUrl url = Url();
    if (!url.isValid() || url.host().isEmpty()) {
        ShowStatus(ProgramText::Tr(ProgramText::kSyncUrlMissing));
        return;
    }
    SetBusy(true);
    // The client is a member, so it goes with the dialog and the captured this outlives the
    // callback. url is the one asked about, which the error text names.
    NewClient().Discover(url, [this, url](const DavError& error,
                                          const QList<CollectionInfo>& collections, const QUrl&) {
        SetBusy(false);
        if (!error.ok()) {
            ShowError(error, url);
            return;
        }
        ShowCollections(collections);
    });
}

void SyncSettingsDlg::OnTest() {
    // What the user typed is what is in question, not the link kept from before.
    const QUrl url = Url();
    if (!url.isValid() || url.host().isEmpty()) {
        ShowStatus(ProgramText::Tr(ProgramText::kSyncUrlMissing));
        return;
    }
    SetBusy(true);
    // The same question as OnFind, but its collections are ignored: a test leaves the list and the
    // choice in it as they are.
    NewClient().Discover(
        url, [this, url](const DavError& error, const QList<CollectionInfo>&, const QUrl&) {
            SetBusy(false);
            if (!error.ok()) {
                ShowError(error, url);
                return;
            }
            ShowStatus(ProgramText::Tr(ProgramText::kSyncConnected));
        });
}

void SyncSettingsDlg::OnUnlink() {
    // No answer may reach a dialog that is closing. m_link keeps its value; the caller learns of
    // the unlinking from the return value alone.
    m_client.reset();
    EndDialog(IDUNLINK);
}

// Builds the link from the fields as they are now; its collectionName is left for the caller to
// fill.
SyncLink SyncSettingsDlg::LinkTo(const QUrl& collection) const {
    SyncLink link;
    link.url = Url();
    link.collection = collection;
    link.user = m_userEdit->text();
    // The dialog has no field for the CA file, so it is carried over from the old link or it would
    // be lost.
    if (m_link) link.caFile = m_link->caFile;
    // With the box unticked the link has no fingerprint, which is how trust given earlier is taken
    // back.
    if (m_trustCheck->isChecked()) link.pinnedSha256 = m_offeredPin;
    return link;
}

void SyncSettingsDlg::OnOK() {
    const QUrl url = Url();
    if (!url.isValid() || url.host().isEmpty()) {
        ShowStatus(ProgramText::Tr(ProgramText::kSyncUrlMissing));
        return;
    }
    const auto linked = [this](const CollectionInfo& collection) {
        // LinkTo still reads the old m_link for its CA file, so the link is built whole before it
        // replaces that one.
        m_link = LinkTo(collection.url);
        m_link->collectionName = CollectionName(collection);
        m_password = m_passwordEdit->text();
        CDialog::OnOK();
    };
    // A typed name goes before the selected row: the row counts only while the name field is
    // blank.
    if (m_collections->currentItem() != nullptr && m_newNameEdit->text().trimmed().isEmpty()) {
        const QListWidgetItem* chosen = m_collections->currentItem();
        linked({chosen->data(Qt::UserRole).toUrl(), chosen->text(), true, false});
        return;
    }
    SetBusy(true);
    // Runs on after OnOK has returned, so linked is captured by copy. On an error the dialog stays
    // open with m_link and m_password unchanged.
    FindOrMakeCollection(
        NewClient(), url, m_newNameEdit->text().trimmed(), QFileInfo(m_listFile).completeBaseName(),
        [this, url, linked](const DavError& error, const CollectionInfo& collection) {
            SetBusy(false);
            if (!error.ok()) {
                ShowError(error, url);
                return;
            }
            linked(collection);
        });
}
