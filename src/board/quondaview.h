// CQuondaView: the board, the main view on form 101. Shows the open tasks and the finished ones
// in two lists narrowed by six keyword filters, runs every command that changes a task, saves
// the document after each change, ticks a clock and keeps its colours, filter words and the
// last file in the settings store; the program reopens that file at
// start-up.
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "framework/formview.h"
#include "framework/hooks.h"
#include "store/quondadoc.h"
#include "tasks/boardcommands.h"
#include "tasks/listbuilder.h"

class BoardHistory;
class CModelListBox;
class CSettingsStore;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RowListModel;

// Asks the user for a task's four values, starting from initial, in a window over parent;
// nothing when the user cancels. Both 追加 and 訂正 hand their task to the one the view has.
using ItemEditor = std::function<std::optional<Task>(QWidget* parent, const Task& initial)>;

// Tests reach the handlers and the state behind the controls through this, and only they.
struct CQuondaViewTestAccess;

class CQuondaView : public CFormView {
    Q_OBJECT
public:
    // Reads the view's settings from settings, which must outlive the view.
    CQuondaView(CQuondaDoc* document, CSettingsStore& settings, QWidget* parent = nullptr);
    // Writes the view's settings, the document's path as the last file among them; an untitled
    // document leaves the start's last file (below) in its place.
    ~CQuondaView() override;

    CQuondaDoc* GetDocument() const;

    // The last file as stored when the program started. It stays stored while the board shows
    // no list but the untitled one of a start that could not open its file (the command line's
    // or that one), so that a mistyped name or a damaged file does not make the user's list look
    // lost at the next start; a list made or opened afterwards takes its place.
    void SetStartLastFile(const QString& path) { m_startLastFile = path; }
    // The item editor of 追加 and 訂正; the item editor dialog (EditInTextDlg) unless replaced.
    void SetItemEditor(ItemEditor editItem) { m_editItem = std::move(editItem); }

    void OnInitialUpdate() override;
    // The task table was read again from the file: the lists are built anew, as after a command.
    void OnUpdate() override;
    // Rebuilds both lists from the task table and the filters; drops both selections.
    void RefreshLists();

    // Menu commands 32777 "TODO色" and 32779 "DID色".
    void OnOpenColor();
    void OnDoneColor();

    // The Edit menu's undo and redo: the last change of the table put back or made again, saved
    // as any command is, with the lists rebuilt and the task it concerns selected.
    void OnEditUndo();
    void OnEditRedo();
    // The Edit menu's copy and paste on the board. Copy puts the selected task on the clipboard
    // (of the list where a row was selected last) as its text and, whole, in the program's own
    // type; paste adds the clipboard's tasks, or one open task per line of its text, as one step.
    void OnEditCopy();
    void OnEditPaste();
    bool CanCopy() const;
    bool CanPaste() const;

    // The history of the changes made on this board since the table was last read.
    const BoardHistory& History() const { return *m_history; }

    // The smallest client area that shows the whole form: every control inside, none over
    // another, no scroll bar. Also the view's minimum size.
    QSize MinimumClientSize() const;

    // The slot of the task behind each row of the open and the did list.
    const std::vector<int>& OpenRowSlots() const;
    const std::vector<int>& DoneRowSlots() const;

    // Finishes the open task in slot as the finish button does: one step of the history, saved
    // and shown at once.
    void FinishTask(int slot);
    // Selects the row of slot in whichever list shows it, and gives that list the keyboard. The
    // filters that hide it are unticked first; false when no list shows such a task at all
    // (an excluded one, or one without text).
    bool ShowTask(int slot);

    // F6 and Shift+F6: the keyboard to the other of the two lists; from elsewhere, F6 goes to
    // the to-do list and Shift+F6 to the did list.
    void OnNextPane();
    void OnPrevPane();

signals:
    // Both lists were built anew from the table: after every command, every read of the file
    // and every change of the filters.
    void ListsRebuilt();

protected:
    void DoDataExchange() override;
    void OnSize(int cx, int cy) override;
    // Timer 1: shows the current local time in the clock.
    void OnTimer(int id) override;

private:
    friend struct CQuondaViewTestAccess;

    void LayoutControls(int cx, int cy);
    // Lays the controls out for a client area, or for the smallest one that holds them all when
    // it is smaller (the form scrolls then).
    void LayoutForClient(const QSize& client);
    void AutoSave();
    // Keeps a step the table has just gone through; made before the save, which may read the
    // table again and so start the history afresh.
    void RecordStep(TableStep step, const QString& caption);
    // After an undo or redo that concerned slot: save, rebuild, select it.
    void AfterHistoryStep(int slot);
    // Whether the list shows slot; selects its row then.
    bool SelectSlot(int slot);
    // After a command on the task of slot, whose selection the rebuild dropped: list has the
    // keyboard, its keyboard row on the task after that one.
    void KeepKeyboardPlace(CModelListBox* list, int slot);

    // Handlers of the buttons and lists.
    void OnSelchangeOpenList();
    void OnSelchangeDoneList();
    void OnAdd();
    void OnFinish();
    void OnExclude();
    void OnEditItem();
    void OnUp();
    void OnDown();
    void OnRestore();
    void OnRelease();
    void OnExcludedList();

    bool AnyFilterBoxTicked() const;
    // The slot behind the selected row of a list, or -1 without a selection.
    int SelectedOpenSlot() const;
    int SelectedDoneSlot() const;
    // The slot of the task that copy takes: the row selected last.
    int SlotToCopy() const;
    void ApplyListColours();
    // Shows the colour dialog on colour; true when the user chose one.
    bool ChooseListColour(COLORREF& colour);
    // movedTo: the slot the moved task ends in.
    void FinishMove(const ItemMove& move, int movedTo, std::initializer_list<QPushButton*> buttons);

    // One filter: its box and the field with its word.
    struct FilterControls {
        QCheckBox* check = nullptr;
        QLineEdit* edit = nullptr;
    };

    CSettingsStore& m_settings;
    ItemEditor m_editItem;
    BoardHistory* m_history;
    RowListModel* m_openModel;
    RowListModel* m_doneModel;
    bool m_initialized = false;
    // Whether the clipboard holds something to paste, until it changes: every menu update asks,
    // and on X11 each question is a round trip to the server, or a transfer of the whole text
    // from the program that holds it.
    mutable std::optional<bool> m_clipboardOffers;
    QString m_startLastFile;
    bool m_doneSelectedLast = false;
    COLORREF m_openColor;
    COLORREF m_doneColor;
    // The words in force: an emptied field keeps its last word.
    std::array<CString, FILTER_COUNT> m_filterText;

    CModelListBox* m_openList = nullptr;
    CModelListBox* m_doneList = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_finishButton = nullptr;
    QPushButton* m_excludeButton = nullptr;
    QLabel* m_clockLabel = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_upButton = nullptr;
    QPushButton* m_downButton = nullptr;
    QPushButton* m_restoreButton = nullptr;
    QPushButton* m_releaseButton = nullptr;
    QPushButton* m_excludedListButton = nullptr;
    QLabel* m_filterLabel = nullptr;
    std::array<FilterControls, FILTER_COUNT> m_filters;
};
