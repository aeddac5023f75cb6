#include "board/quondaview.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <iterator>

#include "board/boardclipboard.h"
#include "board/boardhistory.h"
#include "board/rowlistmodel.h"
#include "dialogs/disphistorydlg.h"
#include "dialogs/textdlg.h"
#include "framework/codepage.h"
#include "framework/colorref.h"
#include "framework/dialogtemplate.h"
#include "framework/framewnd.h"
#include "framework/messagebox.h"
#include "framework/modellistbox.h"
#include "framework/profile.h"
#include "programtext.h"
#include "resource.h"
#include "settingstable.h"
#include "store/autosave.h"
#include "tasks/boardcommands.h"

namespace {

namespace Settings = ProgramSettings;
static_assert(std::size(Settings::kFilterWords) == FILTER_COUNT);

constexpr int kRowHeight = 17;
// The smallest client area in which the layout puts every control inside and none over another:
// the right button group ends at cx - (cx - 30) / 2 + 460, and the lists keep five rows.
constexpr QSize kLayoutMinimum(950, 75 + 5 * kRowHeight);
constexpr int kClockTimer = 1;

// Each filter's box and field, left to right.
constexpr std::pair<int, int> kFilterIds[FILTER_COUNT] = {
    {IDC_FILTER_CHECK1, IDC_FILTER_EDIT1}, {IDC_FILTER_CHECK2, IDC_FILTER_EDIT2},
    {IDC_FILTER_CHECK3, IDC_FILTER_EDIT3}, {IDC_FILTER_CHECK4, IDC_FILTER_EDIT4},
    {IDC_FILTER_CHECK5, IDC_FILTER_EDIT5}, {IDC_FILTER_CHECK6, IDC_FILTER_EDIT6},
};

// The board's own keys, none of them a key of the menu: each runs its button's command while the
// button is enabled, and shows in the button's tooltip.
struct BoardKey {
    int button;
    QKeySequence key;
};
const BoardKey kBoardKeys[] = {
    {IDC_ADD, QKeySequence(Qt::Key_Insert)},
    {IDC_EDIT_ITEM, QKeySequence(Qt::Key_F2)},
    {IDC_UP, QKeySequence(Qt::CTRL | Qt::Key_Up)},
    {IDC_DOWN, QKeySequence(Qt::CTRL | Qt::Key_Down)},
    {IDC_RELEASE, QKeySequence(Qt::Key_Escape)},
    {IDC_FINISH, QKeySequence(Qt::CTRL | Qt::Key_Return)},
    {IDC_RESTORE, QKeySequence(Qt::CTRL | Qt::Key_Backspace)},
    {IDC_EXCLUDE, QKeySequence(Qt::Key_Delete)},
    {IDC_EXCLUDED_LIST_BUTTON, QKeySequence(Qt::CTRL | Qt::Key_E)},
};

// Tab goes as the eye does: the two lists, each filter's box then its word from left to right,
// then the buttons from left to right.
constexpr int kTabOrder[] = {
    IDC_OPEN_LIST,
    IDC_DONE_LIST,
    IDC_FILTER_CHECK1,
    IDC_FILTER_EDIT1,
    IDC_FILTER_CHECK2,
    IDC_FILTER_EDIT2,
    IDC_FILTER_CHECK3,
    IDC_FILTER_EDIT3,
    IDC_FILTER_CHECK4,
    IDC_FILTER_EDIT4,
    IDC_FILTER_CHECK5,
    IDC_FILTER_EDIT5,
    IDC_FILTER_CHECK6,
    IDC_FILTER_EDIT6,
    IDC_ADD,
    IDC_EDIT_ITEM,
    IDC_UP,
    IDC_DOWN,
    IDC_RELEASE,
    IDC_FINISH,
    IDC_RESTORE,
    IDC_EXCLUDE,
    IDC_EXCLUDED_LIST_BUTTON,
};

// Moves control to the rectangle and repaints it. A negative width or height, which a window
// too small for the formulas gives, leaves the control empty.
void MoveControl(QWidget* control, int x, int y, int cx, int cy) {
    control->setGeometry(x, y, std::max(cx, 0), std::max(cy, 0));
    control->update();
}

}  // namespace

CQuondaView::CQuondaView(CQuondaDoc* document, CSettingsStore& settings, QWidget* parent)
    : CFormView(IDD_QUONDA_FORM, document, parent),
      m_settings(settings),
      m_editItem(EditInTextDlg),
      m_history(new BoardHistory(this)),
      m_openModel(new RowListModel(this)),
      m_doneModel(new RowListModel(this)) {
    m_openColor = static_cast<COLORREF>(Settings::Read(m_settings, Settings::kOpenColour));
    m_doneColor = static_cast<COLORREF>(Settings::Read(m_settings, Settings::kDoneColour));
    for (int k = 0; k < FILTER_COUNT; ++k) {
        m_filterText[k] = AnsiFromQString(Settings::Read(m_settings, Settings::kFilterWords[k]));
    }

    // The message map: controls by number to their handlers.
    auto* openList = qobject_cast<CModelListBox*>(GetDlgItem(IDC_OPEN_LIST));
    auto* doneList = qobject_cast<CModelListBox*>(GetDlgItem(IDC_DONE_LIST));
    openList->setModel(m_openModel);
    doneList->setModel(m_doneModel);
    connect(openList, &CModelListBox::SelChange, this, &CQuondaView::OnSelchangeOpenList);
    connect(doneList, &CModelListBox::SelChange, this, &CQuondaView::OnSelchangeDoneList);
    const std::pair<int, void (CQuondaView::*)()> clicks[] = {
        {IDC_ADD, &CQuondaView::OnAdd},
        {IDC_FINISH, &CQuondaView::OnFinish},
        {IDC_EXCLUDE, &CQuondaView::OnExclude},
        {IDC_EDIT_ITEM, &CQuondaView::OnEditItem},
        {IDC_UP, &CQuondaView::OnUp},
        {IDC_DOWN, &CQuondaView::OnDown},
        {IDC_RESTORE, &CQuondaView::OnRestore},
        {IDC_RELEASE, &CQuondaView::OnRelease},
        {IDC_EXCLUDED_LIST_BUTTON, &CQuondaView::OnExcludedList},
        {IDC_FILTER_CHECK1, &CQuondaView::RefreshLists},
        {IDC_FILTER_CHECK2, &CQuondaView::RefreshLists},
        {IDC_FILTER_CHECK3, &CQuondaView::RefreshLists},
        {IDC_FILTER_CHECK4, &CQuondaView::RefreshLists},
        {IDC_FILTER_CHECK5, &CQuondaView::RefreshLists},
        {IDC_FILTER_CHECK6, &CQuondaView::RefreshLists},
    };
    for (const auto& [id, handler] : clicks) {
        connect(qobject_cast<QAbstractButton*>(GetDlgItem(id)), &QAbstractButton::clicked, this,
                handler);
    }
    // Enter or a double click on a row: the command a user would look for first, as each list's
    // tooltip says.
    connect(openList, &CModelListBox::DblClk, this, &CQuondaView::OnEditItem);
    connect(doneList, &CModelListBox::DblClk, this, &CQuondaView::OnRestore);
    // A task becomes overdue with the clock, not with a command: the rows drawn ask again each
    // minute, which repaints only the rows in sight.
    auto* overdueRepaint = new QTimer(this);
    overdueRepaint->setInterval(60 * 1000);
    connect(overdueRepaint, &QTimer::timeout, openList->viewport(), qOverload<>(&QWidget::update));
    overdueRepaint->start();
    openList->setToolTip(ProgramText::Tr(ProgramText::kOpenListTip));
    doneList->setToolTip(ProgramText::Tr(ProgramText::kDoneListTip));
    for (const BoardKey& key : kBoardKeys) {
        auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(key.button));
        auto* shortcut = new QShortcut(key.key, this);
        connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled()) button->click();
        });
        button->setToolTip(QStringLiteral("%1 (%2)").arg(
            button->text(), key.key.toString(QKeySequence::NativeText)));
    }
    for (size_t i = 1; i < std::size(kTabOrder); ++i) {
        setTabOrder(GetDlgItem(kTabOrder[i - 1]), GetDlgItem(kTabOrder[i]));
    }
    // A screen too small for even this (its window cannot be made larger than the screen)
    // scrolls the board rather than piling its controls up.
    SetMinimumFormSize(kLayoutMinimum);
    setMinimumSize(MinimumClientSize());
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { m_clipboardOffers.reset(); });
    openList->SetRowBackground(QColorFromColorRef(m_openColor));
    doneList->SetRowBackground(QColorFromColorRef(m_doneColor));
}

CQuondaView::~CQuondaView() {
    const QString path = GetDocument()->GetPathName();
    Settings::Write(m_settings, Settings::kLastFile,
                    QDir::toNativeSeparators(path.isEmpty() ? m_startLastFile : path));
    Settings::Write(m_settings, Settings::kOpenColour, static_cast<int>(m_openColor));
    Settings::Write(m_settings, Settings::kDoneColour, static_cast<int>(m_doneColor));
    for (int k = 0; k < FILTER_COUNT; ++k) {
        Settings::Write(m_settings, Settings::kFilterWords[k], QStringFromAnsi(m_filterText[k]));
    }
}

CQuondaDoc* CQuondaView::GetDocument() const {
    return static_cast<CQuondaDoc*>(CFormView::GetDocument());
}

void CQuondaView::DoDataExchange() {
    CFormView::DoDataExchange();
    BindControl(IDC_OPEN_LIST, m_openList);
    BindControl(IDC_DONE_LIST, m_doneList);
    BindControl(IDC_ADD, m_addButton);
    BindControl(IDC_FINISH, m_finishButton);
    BindControl(IDC_EXCLUDE, m_excludeButton);
    BindControl(IDC_CLOCK, m_clockLabel);
    BindControl(IDC_EDIT_ITEM, m_editButton);
    BindControl(IDC_UP, m_upButton);
    BindControl(IDC_DOWN, m_downButton);
    BindControl(IDC_RESTORE, m_restoreButton);
    BindControl(IDC_RELEASE, m_releaseButton);
    BindControl(IDC_EXCLUDED_LIST_BUTTON, m_excludedListButton);
    BindControl(IDC_FILTER_LABEL, m_filterLabel);
    for (int k = 0; k < FILTER_COUNT; ++k) {
        BindControl(kFilterIds[k].first, m_filters[k].check);
        BindControl(kFilterIds[k].second, m_filters[k].edit);
    }
}

void CQuondaView::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    // New or Open: another table, whose history starts here.
    m_history->Clear();
    if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout();
    // A second list shown: the user's New or Open, after whatever the start did.
    if (m_initialized) m_startLastFile.clear();
    m_initialized = true;
    LayoutForClient(GetClientSize());
    // Before the rows come: measuring the rows again is then nothing, where after the first
    // rebuild it would lay out every row of both lists once more, before the first paint.
    m_openList->SetItemHeight(kRowHeight);
    m_doneList->SetItemHeight(kRowHeight);
    RefreshLists();
    for (int k = 0; k < FILTER_COUNT; ++k) {
        m_filters[k].edit->setText(QStringFromAnsi(m_filterText[k]));
    }
    SetTimer(kClockTimer, 1000);
}

void CQuondaView::OnUpdate() {
    // The table was read again from its file: no step fits it any more.
    m_history->Clear();
    RefreshLists();
}

void CQuondaView::RefreshLists() {
    FilterSettings filters;
    for (int k = 0; k < FILTER_COUNT; ++k) {
        filters[k].ticked = m_filters[k].check->checkState() != Qt::Unchecked;
        const QString text = m_filters[k].edit->text();
        if (!text.isEmpty()) m_filterText[k] = AnsiFromQString(text);
        filters[k].text = m_filterText[k];
    }
    ListRows rows = BuildListRows(*GetDocument(), filters);
    m_openModel->SetRows(std::move(rows.open));
    m_doneModel->SetRows(std::move(rows.done));
    for (QPushButton* button : {m_editButton, m_finishButton, m_upButton, m_downButton,
                                m_excludeButton, m_restoreButton, m_releaseButton}) {
        button->setEnabled(false);
    }
    emit ListsRebuilt();
}

void CQuondaView::LayoutControls(int cx, int cy) {
    const int half = (cx - 30) / 2;
    MoveControl(m_addButton, 10, cy - 30, 50, 25);
    MoveControl(m_editButton, 80, cy - 30, 50, 25);
    MoveControl(m_upButton, 150, cy - 30, 50, 25);
    MoveControl(m_downButton, 210, cy - 30, 50, 25);
    MoveControl(m_releaseButton, 280, cy - 30, 50, 25);
    MoveControl(m_finishButton, 350, cy - 30, 50, 25);
    MoveControl(m_restoreButton, cx - half - 10, cy - 30, 50, 25);
    MoveControl(m_clockLabel, cx - half + 50, cy - 30, 210, 25);
    MoveControl(m_excludeButton, cx - half + 270, cy - 30, 50, 25);
    MoveControl(m_excludedListButton, cx - half + 340, cy - 30, 120, 25);
    MoveControl(m_openList, 10, 10, half, cy - 75);
    MoveControl(m_doneList, half + 20, 10, half, cy - 75);
    MoveControl(m_filterLabel, 10, cy - 60, 80, 20);
    for (int k = 0; k < FILTER_COUNT; ++k) {
        MoveControl(m_filters[k].check, 95 + 130 * k, cy - 60, 20, 20);
        MoveControl(m_filters[k].edit, 120 + 130 * k, cy - 60, 100, 20);
    }
}

QSize CQuondaView::MinimumClientSize() const {
    return GetDesignedSize().expandedTo(kLayoutMinimum);
}

void CQuondaView::LayoutForClient(const QSize& client) {
    const QSize laidOut = client.expandedTo(kLayoutMinimum);
    LayoutControls(laidOut.width(), laidOut.height());
}

void CQuondaView::OnSize(int cx, int cy) {
    CFormView::OnSize(cx, cy);
    if (m_initialized) {
        LayoutForClient(QSize(cx, cy));
        SetTimer(kClockTimer, 100);
    }
}

void CQuondaView::OnTimer(int id) {
    const LocalTimeFields t = CTime::GetCurrentTime().GetLocalFields();
    SetStaticText(m_clockLabel,
                  QString::asprintf(ProgramText::Tr(ProgramText::kClockFormat).toUtf8().constData(),
                                    t.year, t.month, t.day, t.hour, t.minute, t.second));
    CFormView::OnTimer(id);
}

void CQuondaView::AutoSave() {
    ::AutoSave(*GetDocument());
}

void CQuondaView::RecordStep(TableStep step, const QString& caption) {
    m_history->Push(*GetDocument(), std::move(step), caption);
}

void CQuondaView::OnEditUndo() {
    if (const std::optional<int> slot = m_history->Undo()) AfterHistoryStep(*slot);
}

void CQuondaView::OnEditRedo() {
    if (const std::optional<int> slot = m_history->Redo()) AfterHistoryStep(*slot);
}

int CQuondaView::SlotToCopy() const {
    // Before the first initial update the lists are not bound yet.
    if (!m_initialized) return -1;
    const int open = SelectedOpenSlot();
    const int done = SelectedDoneSlot();
    if (done >= 0 && (m_doneSelectedLast || open < 0)) return done;
    return open;
}

bool CQuondaView::CanCopy() const {
    return SlotToCopy() >= 0;
}

bool CQuondaView::CanPaste() const {
    if (!m_clipboardOffers) m_clipboardOffers = ClipboardOffersTasks();
    return *m_clipboardOffers;
}

void CQuondaView::OnEditCopy() {
    const int s = SlotToCopy();
    if (s < 0) return;
    PutTaskOnClipboard(GetDocument()->GetTask(s));
}

void CQuondaView::OnEditPaste() {
    const ClipboardPaste pasted = TasksOnClipboard(CTime::GetCurrentTime());
    if (!pasted.refusal.isEmpty()) {
        AfxMessageBox(pasted.refusal, MessageIcon::Stop);
        return;
    }
    const std::vector<Task>& tasks = pasted.tasks;
    if (tasks.empty()) return;
    PasteResult result = PasteTasksStep(*GetDocument(), tasks);
    const int focus = result.step.FocusAfter();
    RecordStep(std::move(result.step), ProgramText::Tr(ProgramText::kPasteStep));
    if (result.added > 0) AutoSave();
    RefreshLists();
    SelectSlot(focus);
    const int refused = static_cast<int>(tasks.size()) - result.added;
    if (refused > 0) {
        AfxMessageBox(ProgramText::Tr(ProgramText::kPasteTableFull).arg(result.added).arg(refused),
                      MessageIcon::Exclamation);
    }
}

void CQuondaView::AfterHistoryStep(int slot) {
    AutoSave();
    RefreshLists();
    SelectSlot(slot);
}

bool CQuondaView::SelectSlot(int slot) {
    const auto open = std::find(OpenRowSlots().begin(), OpenRowSlots().end(), slot);
    if (open != OpenRowSlots().end()) {
        m_openList->setFocus();
        m_openList->SetCurSel(static_cast<int>(open - OpenRowSlots().begin()));
        OnSelchangeOpenList();
        return true;
    }
    const auto done = std::find(DoneRowSlots().begin(), DoneRowSlots().end(), slot);
    if (done != DoneRowSlots().end()) {
        m_doneList->setFocus();
        m_doneList->SetCurSel(static_cast<int>(done - DoneRowSlots().begin()));
        OnSelchangeDoneList();
        return true;
    }
    return false;
}

bool CQuondaView::ShowTask(int slot) {
    if (SelectSlot(slot)) return true;
    const CQuondaDoc& doc = *GetDocument();
    const bool listable = slot >= 0 && slot < doc.m_count && !doc.m_text[slot].empty() &&
                          (doc.m_state[slot] == TASK_OPEN || doc.m_state[slot] == TASK_DONE);
    if (!listable || !AnyFilterBoxTicked()) return false;
    // The ticked filters pass a task that any of them names; one that is hidden is named by
    // none of them, so each ticked box hides it.
    for (FilterControls& filter : m_filters) filter.check->setChecked(false);
    RefreshLists();
    return SelectSlot(slot);
}

void CQuondaView::KeepKeyboardPlace(CModelListBox* list, int slot) {
    list->setFocus();
    list->SetCaretRow(KeyboardRowAfter(list == m_openList ? OpenRowSlots() : DoneRowSlots(), slot));
}

void CQuondaView::OnNextPane() {
    (m_openList->hasFocus() ? m_doneList : m_openList)->setFocus(Qt::TabFocusReason);
}

void CQuondaView::OnPrevPane() {
    (m_doneList->hasFocus() ? m_openList : m_doneList)->setFocus(Qt::BacktabFocusReason);
}

void CQuondaView::OnSelchangeOpenList() {
    const int r = m_openList->GetCurSel();
    const int n = m_openList->GetCount();
    if (r < 0) return;
    m_doneSelectedLast = false;
    m_editButton->setEnabled(true);
    m_finishButton->setEnabled(true);
    m_excludeButton->setEnabled(true);
    const bool filtered = AnyFilterBoxTicked();
    m_upButton->setEnabled(CanMoveUp(r, n, filtered));
    m_downButton->setEnabled(CanMoveDown(r, n, filtered));
    m_releaseButton->setEnabled(true);
}

void CQuondaView::OnSelchangeDoneList() {
    if (m_doneList->GetCurSel() < 0) return;
    m_doneSelectedLast = true;
    m_excludeButton->setEnabled(true);
    m_restoreButton->setEnabled(true);
}

void CQuondaView::OnAdd() {
    CQuondaDoc* doc = GetDocument();
    if (!CanAddItem(*doc)) return;
    const Task proposal = ProposedTask(CTime::GetCurrentTime());
    const std::optional<Task> values = m_editItem(window(), proposal);
    if (values) {
        const int slot = doc->m_count;
        // The editor said whether the date is due (its 期限 box).
        RecordStep(AddItemStep(*doc, *values), m_addButton->text());
        AutoSave();
        RefreshLists();
        KeepKeyboardPlace(m_openList, slot);
        return;
    }
    m_openList->setFocus();
}

void CQuondaView::OnFinish() {
    const int s = SelectedOpenSlot();
    if (s < 0) return;
    FinishTask(s);
    KeepKeyboardPlace(m_openList, s);
}

void CQuondaView::FinishTask(int slot) {
    RecordStep(FinishItemStep(*GetDocument(), slot, CTime::GetCurrentTime()),
               m_finishButton->text());
    AutoSave();
    RefreshLists();
}

void CQuondaView::OnExclude() {
    // The finished task selected, as ever; without one, the open task selected.
    const int done = SelectedDoneSlot();
    const bool fromDone = done >= 0;
    const int s = fromDone ? done : SelectedOpenSlot();
    if (s < 0) return;
    RecordStep(ExcludeItemStep(*GetDocument(), s, CTime::GetCurrentTime()),
               m_excludeButton->text());
    AutoSave();
    RefreshLists();
    KeepKeyboardPlace(fromDone ? m_doneList : m_openList, s);
}

void CQuondaView::OnEditItem() {
    const int s = SelectedOpenSlot();
    if (s < 0) return;
    CQuondaDoc* doc = GetDocument();
    Task current;
    TableStep step = BeginEditItemStep(*doc, s, CTime::GetCurrentTime(), current);
    const std::optional<Task> confirmed = m_editItem(window(), current);
    EndEditItemStep(*doc, step, confirmed);
    RecordStep(std::move(step), m_editButton->text());
    RefreshLists();
    AutoSave();
    KeepKeyboardPlace(m_openList, s);
}

// Both move commands end the same way: the moved task selected, unless it reached the edge, with
// its buttons enabled in the order the command gives, and the list keeps the keyboard so that
// the move's key moves it on.
void CQuondaView::FinishMove(const ItemMove& move, int movedTo,
                             std::initializer_list<QPushButton*> buttons) {
    m_openList->setFocus();
    if (move.reselect < 0) {
        // At the edge: unselected, and the keyboard on it.
        const auto row = std::find(OpenRowSlots().begin(), OpenRowSlots().end(), movedTo);
        m_openList->SetCaretRow(
            row != OpenRowSlots().end() ? static_cast<int>(row - OpenRowSlots().begin()) : -1);
        return;
    }
    m_openList->SetCurSel(move.reselect);
    for (QPushButton* button : buttons) button->setEnabled(true);
}

void CQuondaView::OnUp() {
    const int r = m_openList->GetCurSel();
    const std::optional<ItemMove> move =
        PlanMoveUp(OpenRowSlots().data(), m_openList->GetCount(), r);
    if (!move) return;
    RecordStep(MoveTaskStep(*GetDocument(), move->b, move->a), m_upButton->text());
    RefreshLists();
    AutoSave();
    FinishMove(
        *move, move->a,
        {m_upButton, m_downButton, m_releaseButton, m_editButton, m_finishButton, m_excludeButton});
}

void CQuondaView::OnDown() {
    const int r = m_openList->GetCurSel();
    const std::optional<ItemMove> move =
        PlanMoveDown(OpenRowSlots().data(), m_openList->GetCount(), r);
    if (!move) return;
    RecordStep(MoveTaskStep(*GetDocument(), move->a, move->b), m_downButton->text());
    RefreshLists();
    AutoSave();
    FinishMove(
        *move, move->b,
        {m_downButton, m_upButton, m_releaseButton, m_editButton, m_finishButton, m_excludeButton});
}

void CQuondaView::OnRestore() {
    const int s = SelectedDoneSlot();
    if (s < 0) return;
    RecordStep(RestoreItemStep(*GetDocument(), s), m_restoreButton->text());
    AutoSave();
    RefreshLists();
    KeepKeyboardPlace(m_doneList, s);
}

void CQuondaView::OnRelease() {
    // Nothing changed: the keyboard stays on the row that was selected.
    const int row = m_openList->GetCurSel();
    RefreshLists();
    m_openList->setFocus();
    m_openList->SetCaretRow(row);
}

void CQuondaView::OnExcludedList() {
    // The keyboard comes back where it was: the window manager may give the board back its
    // activation without its focus.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    CDispHistoryDlg dlg(this, *GetDocument());
    bool broughtBack = false;
    dlg.m_onBringBack = [this, &broughtBack](int slot) {
        RecordStep(BringBackItemStep(*GetDocument(), slot), m_restoreButton->text());
        AutoSave();
        broughtBack = true;
    };
    dlg.DoModal();
    // The board's lists were left alone while the dialog was open.
    if (broughtBack) RefreshLists();
    if (focus != nullptr && focus->isEnabled()) {
        focus->activateWindow();
        focus->setFocus();
    } else {
        m_openList->setFocus();
    }
}

void CQuondaView::OnOpenColor() {
    if (!ChooseListColour(m_openColor)) return;
    ApplyListColours();
    RefreshLists();
}

void CQuondaView::OnDoneColor() {
    if (!ChooseListColour(m_doneColor)) return;
    ApplyListColours();
    RefreshLists();
}

bool CQuondaView::ChooseListColour(COLORREF& colour) {
    COLORREF chosen = colour;
    if (!FrameworkHooks().chooseColor(chosen)) return false;
    colour = chosen;
    return true;
}

void CQuondaView::ApplyListColours() {
    m_openList->SetRowBackground(QColorFromColorRef(m_openColor));
    m_doneList->SetRowBackground(QColorFromColorRef(m_doneColor));
}

const std::vector<int>& CQuondaView::OpenRowSlots() const {
    return m_openModel->rows().RowSlots();
}

const std::vector<int>& CQuondaView::DoneRowSlots() const {
    return m_doneModel->rows().RowSlots();
}

bool CQuondaView::AnyFilterBoxTicked() const {
    for (const FilterControls& filter : m_filters) {
        if (filter.check->checkState() != Qt::Unchecked) return true;
    }
    return false;
}

int CQuondaView::SelectedOpenSlot() const {
    return SlotOfRow(OpenRowSlots().data(), m_openList->GetCount(), m_openList->GetCurSel());
}

int CQuondaView::SelectedDoneSlot() const {
    return SlotOfRow(DoneRowSlots().data(), m_doneList->GetCount(), m_doneList->GetCurSel());
}
