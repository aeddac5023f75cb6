// Reminders on Windows: an icon in the notification area that shows each reminder as a
// balloon (a toast on Windows 10 and later). A click on the balloon opens the task; the icon's
// menu holds 終了 and 10分後 for the reminder shown last, since a balloon has no buttons.
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

#include "programtext.h"
#include "remind/desktopnotifier.h"
#include "remind/remindernotice.h"

namespace {

class TrayNotifier : public DesktopNotifier {
public:
    explicit TrayNotifier(QObject* parent) : DesktopNotifier(parent) {}
    ~TrayNotifier() override { delete m_menu; }

    void Connect() override {
        if (m_tray != nullptr) return;
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            qCWarning(lcRemind) << "no notification area; no reminders";
            emit Unavailable(QStringLiteral("no notification area"));
            return;
        }
        m_tray = new QSystemTrayIcon(QApplication::windowIcon(), this);
        m_tray->setToolTip(QStringLiteral("Quonda"));
        m_menu = new QMenu;
        m_finish = m_menu->addAction(ProgramText::Tr(ProgramText::kReminderFinish));
        m_snooze = m_menu->addAction(ProgramText::Tr(ProgramText::kReminderSnooze));
        m_menu->addSeparator();
        QAction* open = m_menu->addAction(ProgramText::Tr(ProgramText::kReminderOpen));
        connect(m_finish, &QAction::triggered, this,
                [this] { Answer(QString::fromLatin1(kFinishAction)); });
        connect(m_snooze, &QAction::triggered, this,
                [this] { Answer(QString::fromLatin1(kSnoozeAction)); });
        connect(open, &QAction::triggered, this,
                [this] { Answer(QString::fromLatin1(kOpenAction)); });
        connect(m_tray, &QSystemTrayIcon::messageClicked, this,
                [this] { Answer(QString::fromLatin1(kOpenAction)); });
        // A plain click on the icon brings the window up, as a click on the balloon does.
        connect(m_tray, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Trigger ||
                        reason == QSystemTrayIcon::DoubleClick) {
                        Answer(QString::fromLatin1(kOpenAction));
                    }
                });
        m_tray->setContextMenu(m_menu);
        Offer(false, false);
        m_tray->show();
        emit Ready();
    }

    bool IsReady() const override { return m_tray != nullptr; }
    bool OffersActions() const override { return true; }

    int Show(const ReminderNotice& notice, bool withFinish) override {
        const int ours = ++m_lastNotice;
        if (m_tray == nullptr) return ours;
        m_shown = ours;
        Offer(withFinish, true);
        // A balloon's text is plain: a task's "<" or "&" stays as it is.
        m_tray->showMessage(notice.summary, notice.body, QSystemTrayIcon::Information);
        return ours;
    }

    void Close(int notice) override {
        if (notice != m_shown || m_tray == nullptr) return;
        m_shown = 0;
        Offer(false, false);
        // Windows takes a balloon away when the icon's message is replaced by an empty one.
        m_tray->showMessage(QString(), QString(), QSystemTrayIcon::NoIcon, 1);
    }

private:
    void Offer(bool finish, bool snooze) {
        m_finish->setEnabled(finish);
        m_snooze->setEnabled(snooze);
    }

    void Answer(const QString& action) {
        if (m_shown == 0) return;
        const int notice = m_shown;
        // 終了 and 10分後 close the reminder; a click leaves it for the menu.
        if (action != QLatin1String(kOpenAction)) {
            m_shown = 0;
            Offer(false, false);
        }
        emit Action(notice, action);
    }

    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_menu = nullptr;  // a widget: it has no QObject parent, so it is deleted by hand
    QAction* m_finish = nullptr;
    QAction* m_snooze = nullptr;
    int m_lastNotice = 0;
    int m_shown = 0;  // the reminder the balloon and the menu are about; 0 for none
};

}  // namespace

DesktopNotifier* NewDesktopNotifier(QObject* parent) {
    return new TrayNotifier(parent);
}
