// The whole program in the test's process: the real application object with its settings in a
// folder of the test, a store that logs every read and write in order, no desktop registration,
// and every seam answered by the test.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>

#include "app/listsync.h"
#include "app/mainfrm.h"
#include "app/quonda.h"
#include "board/quondaview.h"
#include "framework/dialog.h"
#include "framework/menu.h"
#include "framework/profile.h"
#include "framework/recentfilelist.h"
#include "remind/busnotifier.h"
#include "resource.h"
#include "settingstable.h"
#include "support/file_bytes.h"
#include "support/scoped_hooks.h"
#include "support/scoped_timezone.h"
#include "support/task_table.h"
#include "support/ui_helpers.h"

namespace app_test {

const QString kOrganisation = QString::fromUtf8(ProgramSettings::kOrganisation);
const QString kApplication = QStringLiteral("Quonda");

// Logs "read <section>/<name>=<value>", "write <section>/<name>=<value>" and
// "delete <section>/<name>".
class RecordingStore : public CSettingsStore {
public:
    RecordingStore(const QString& organisation, const QString& application, QStringList& log)
        : CSettingsStore(organisation, application), m_log(log) {}

    int GetProfileInt(const QString& section, const QString& name, int defaultValue) override {
        const int value = CSettingsStore::GetProfileInt(section, name, defaultValue);
        m_log << QStringLiteral("read %1/%2=%3").arg(section, name).arg(value);
        return value;
    }
    QString GetProfileString(const QString& section, const QString& name,
                             const QString& defaultValue) override {
        const QString value = CSettingsStore::GetProfileString(section, name, defaultValue);
        m_log << QStringLiteral("read %1/%2=%3").arg(section, name, value);
        return value;
    }
    void WriteProfileInt(const QString& section, const QString& name, int value) override {
        m_log << QStringLiteral("write %1/%2=%3").arg(section, name).arg(value);
        CSettingsStore::WriteProfileInt(section, name, value);
    }
    void WriteProfileString(const QString& section, const QString& name,
                            const QString& value) override {
        m_log << QStringLiteral("write %1/%2=%3").arg(section, name, value);
        CSettingsStore::WriteProfileString(section, name, value);
    }
    void DeleteProfileValue(const QString& section, const QString& name) override {
        m_log << QStringLiteral("delete %1/%2").arg(section, name);
        CSettingsStore::DeleteProfileValue(section, name);
    }

private:
    QStringList& m_log;
};

class TestApp : public CQuondaApp {
public:
    QStringList log;
    // The notification service's bus; unset, the reminders find none.
    std::function<QDBusConnection()> notificationBus;
    bool syncMissing = false;

    void RegisterShellFileTypes() override { log << QStringLiteral("register"); }

protected:
    DesktopNotifier* NewNotifier() override {
        return new BusNotifier(notificationBus ? notificationBus : [] {
            return QDBusConnection(QStringLiteral("no notification service"));
        });
    }
    // The sync linked into the tests, as the program's module holds it; none, as when the module
    // cannot be loaded, while syncMissing is set.
    std::unique_ptr<WindowSync> NewListSync(CMainFrame& frame, CSettingsStore& settings,
                                            QString* why) override {
        if (syncMissing) {
            *why = QStringLiteral("no module in the test");
            return nullptr;
        }
        return std::make_unique<ListSync>(frame, settings);
    }
    std::unique_ptr<CSettingsStore> CreateSettingsStore(const QString& organisation,
                                                        const QString& application) override {
        return std::make_unique<RecordingStore>(organisation, application, log);
    }
};

class AppTest : public ::testing::Test {
protected:
    AppTest() {
        EXPECT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           dir.filePath(QStringLiteral("config")));
        hooks.SetNow(1735606800);  // 2024-12-31 10:00:00 in Tokyo
    }
    ~AppTest() override { Exit(); }

    // Starts the program with arguments on its command line; false when it did not start (it
    // has then ended).
    bool Start(const QStringList& arguments = {}) {
        app = std::make_unique<TestApp>();
        app->m_commandLine = arguments;
        app->notificationBus = notificationBus;
        app->syncMissing = syncMissing;
        if (app->InitInstance()) return true;
        Exit();
        return false;
    }
    // Closes the main window as its close box does; the program is still running when the
    // user kept it open.
    void CloseMainWindow() { app->GetMainWnd()->close(); }
    // Ends the program as the event loop's end does; its log stays readable.
    void Exit() {
        if (app == nullptr) return;
        app->ExitInstance();
        log = app->log;
        app.reset();
    }

    // A resize of the window, which sets the board's clock ticking every 100 ms.
    void ResizeFrame() {
        Frame()->resize(Frame()->width() + 10, Frame()->height());
        QCoreApplication::processEvents();
    }

    CMainFrame* Frame() const { return static_cast<CMainFrame*>(app->GetMainWnd()); }
    CQuondaView* View() const { return static_cast<CQuondaView*>(Frame()->GetActiveView()); }
    CQuondaDoc* Doc() const { return static_cast<CQuondaDoc*>(app->GetDocument()); }
    CFrameMenu* Menu() const { return Frame()->GetMenu(); }
    QString Caption() const { return Frame()->windowTitle(); }
    QStringList Rows(int id) const {
        QStringList rows;
        const QAbstractItemModel* model = FindControl<QAbstractItemView>(View(), id)->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            rows << model->data(model->index(r, 0), Qt::DisplayRole).toString();
        }
        return rows;
    }
    QStringList RecentFiles() const { return app->GetRecentFileList()->Paths(); }
    // Drops files on the window as a file manager does; opening them waits for the event loop.
    void DropFiles(const QStringList& paths) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Frame(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Frame(), &drop);
        QCoreApplication::processEvents();
    }

    // Adds a task through the board's add button and the item editor.
    void AddTaskThroughTheBoard(const QString& text) {
        hooks.OnModal([text](CDialog& d) {
            FindControl<QLineEdit>(&d, IDC_ITEM_TEXT)->setText(text);
            FindControl<QPushButton>(&d, IDOK)->click();
            return d.result();
        });
        FindControl<QPushButton>(View(), IDC_ADD)->click();
        hooks.OnModal(nullptr);
    }

    // A task file of the folder holding one open task with text.
    QString WriteTaskFile(const QString& name, const char* text) {
        const QString path = dir.filePath(name);
        WriteFileBytes(path, TableToBytes(*TableOf({text})));
        return path;
    }
    // The value as the settings file holds it after the program has ended.
    QVariant Stored(const QString& section, const QString& name) const {
        QSettings settings(kOrganisation, kApplication);
        return settings.value(section + QLatin1Char('/') + name);
    }
    void Store(const QString& section, const QString& name, const QVariant& value) {
        QSettings settings(kOrganisation, kApplication);
        settings.setValue(section + QLatin1Char('/') + name, value);
    }

    QTemporaryDir dir;
    ScopedTimeZone tz{"Asia/Tokyo"};
    ScopedHooks hooks;
    std::unique_ptr<TestApp> app;
    std::function<QDBusConnection()> notificationBus;
    bool syncMissing = false;  // the program's sync cannot be loaded
    QStringList log;           // the settings' reads and writes of the run that has ended
};

}  // namespace app_test
