// A board in a frame over a document and a settings store of its own, with every seam answered:
// the clock stands at kNow, dialogs and message boxes are answered by the test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <memory>
#include <vector>

#include "app/quonda.h"
#include "board/quondaview.h"
#include "board/view_access.h"
#include "framework/codepage.h"
#include "framework/dialog.h"
#include "framework/filestamp.h"
#include "framework/framewnd.h"
#include "framework/modellistbox.h"
#include "framework/profile.h"
#include "resource.h"
#include "settingstable.h"
#include "support/file_bytes.h"
#include "support/platform.h"
#include "support/qt_printers.h"
#include "support/scoped_hooks.h"
#include "support/scoped_timezone.h"
#include "support/task_table.h"
#include "support/ui_helpers.h"

namespace board_test {

const QString kApplication = QStringLiteral("Quonda");
constexpr int64_t kNow = 1735606800;  // 2024-12-31 10:00:00 in Tokyo
constexpr int64_t k20240105_0907 = 1704413220;
constexpr int64_t k20240601_0000 = 1717167600;

// A text as the program keeps it: code page 932 bytes.
inline CString Sjis(const char* utf8) {
    return AnsiFromQString(QString::fromUtf8(utf8));
}

class BoardTest : public ::testing::Test {
protected:
    BoardTest() {
        EXPECT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           dir.filePath(QStringLiteral("config")));
        hooks.SetNow(kNow);
        doc->SetTitle(QStringLiteral("無題"));
    }
    ~BoardTest() override {
        CloseBoard();
        if (OnWindows()) {
            QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat)
                .remove(kOrganisation);
        }
    }

    // Makes the list's folder one the user may read but not write, so that every save fails;
    // false when the permissions could not be set.
    bool MakeFolderUnwritable() {
        return QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                     QFileDevice::ReadOther |
                                                     QFileDevice::ExeOther);
    }

    // Where this test keeps its settings. On Linux the program's own root, inside the test's own
    // configuration folder (setPath above); the registry has no such folder, so on Windows a key
    // of this test's own, removed when it ends: never the user's settings.
    const QString kOrganisation =
        OnWindows() ? QStringLiteral("Quonda Tests ") + QUuid::createUuid().toString(QUuid::WithoutBraces)
                    : QString::fromUtf8(ProgramSettings::kOrganisation);

    // Creates the frame and the board in it and prepares the board for the document, as the
    // program does at start-up.
    void OpenBoard() {
        settings = std::make_unique<CSettingsStore>(kOrganisation, kApplication);
        const QString lastPath = StoredLastFile(*settings);
        frame = std::make_unique<CFrameWnd>(QStringLiteral("Quonda"));
        view = new CQuondaView(doc.get(), *settings, frame.get());
        frame->SetActiveView(view);
        // As the program's document template does before the board's first initial update.
        ReopenLastFile(*doc, lastPath);
        frame->OnUpdateFrameTitle();
        frame->resize(1000, 700);
        view->OnInitialUpdate();
        frame->show();
    }
    // Destroys the frame with the board, as the program does at shutdown; the settings reach
    // their file.
    void CloseBoard() {
        frame.reset();
        view = nullptr;
        settings.reset();
    }

    // Saves the table to a file of the folder and gives the document its path and name.
    QString SaveAs(const QString& name) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(doc->OnSaveDocument(path));
        doc->SetPathName(path);
        doc->SetTitle(name);
        return path;
    }
    // Makes the document's file tell whether anything writes it from now on: every save puts a
    // new file in its place.
    void MarkFileStale() { m_staleStamp = StampOfPath(doc->GetPathName()); }
    bool FileWasWritten() { return StampOfPath(doc->GetPathName()) != m_staleStamp; }
    bool FileHoldsTheTable() { return FileBytes(doc->GetPathName()) == TableToBytes(*doc); }
    FileStamp m_staleStamp;

    CModelListBox* List(int id) const { return FindControl<CModelListBox>(view, id); }
    QStringList Rows(int id) const {
        QStringList rows;
        const QAbstractItemModel* model = List(id)->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            rows << model->data(model->index(r, 0), Qt::DisplayRole).toString();
        }
        return rows;
    }
    std::vector<int> OpenMap() const {
        EXPECT_EQ(view->OpenRowSlots().size(), size_t(List(IDC_OPEN_LIST)->GetCount()));
        return view->OpenRowSlots();
    }
    std::vector<int> DoneMap() const {
        EXPECT_EQ(view->DoneRowSlots().size(), size_t(List(IDC_DONE_LIST)->GetCount()));
        return view->DoneRowSlots();
    }

    // Clicks row of a list as a user does.
    void ClickRow(int listId, int row) { ClickListRow(List(listId), row); }
    void Click(int id) { FindControl<QAbstractButton>(view, id)->click(); }

    // The symbols of the enabled buttons among the seven that a selection governs.
    QString Enabled() const {
        QStringList on;
        for (const ControlSymbol& button :
             {CONTROL_SYMBOL(IDC_FINISH), CONTROL_SYMBOL(IDC_EXCLUDE),
              CONTROL_SYMBOL(IDC_EDIT_ITEM), CONTROL_SYMBOL(IDC_UP), CONTROL_SYMBOL(IDC_DOWN),
              CONTROL_SYMBOL(IDC_RESTORE), CONTROL_SYMBOL(IDC_RELEASE)}) {
            if (FindControl<QPushButton>(view, button.id)->isEnabled()) on << button.symbol;
        }
        return on.join(' ');
    }

    QTemporaryDir dir;
    ScopedTimeZone tz{"Asia/Tokyo"};
    ScopedHooks hooks;
    std::unique_ptr<CQuondaDoc> doc = std::make_unique<CQuondaDoc>();
    std::unique_ptr<CSettingsStore> settings;
    std::unique_ptr<CFrameWnd> frame;
    CQuondaView* view = nullptr;
    using Access = CQuondaViewTestAccess;
};

}  // namespace board_test
