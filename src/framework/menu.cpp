/*
 * Builds a window's menu bar from a resource template and runs its commands by number. Menu clicks
 * and accelerator keys both end in Execute, which asks IsEnabled first and then calls the bound
 * handler. An event filter on the application catches the keys before the controls see them and
 * turns the editing commands over to a text field that has them. Items are refreshed when a popup
 * opens or a binding changes, and the recent-file entries grow from one template item as the list
 * gets longer.
 */
#include "framework/menu.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "framework/frameworkids.h"
#include "framework/recentfilelist.h"
#include "framework/resourcetables.h"

namespace {

// Numbers held back for recent-file entries.
constexpr int kRecentCommands = ID_FILE_MRU_LAST - ID_FILE_MRU_FILE1 + 1;

// KeypadModifier is left out, so a key on the numeric pad matches the entry for the same key.
constexpr Qt::KeyboardModifiers kAcceleratorModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// "&1 name", the name's own ampersands shown as they are.
QString RecentEntryText(int index, QString name) {
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The name goes in last, so a "%1" within it is not taken for a placeholder. Index 0 with
    // "a&b.txt" gives "&1 a&&b.txt".
    return QStringLiteral("&%1 %2").arg(index + 1).arg(name);
}

}  // namespace

const MenuTemplate* FindMenuTemplate(int id) {
    return FindResource(RegisteredResources().menus, id);
}

const AcceleratorTableTemplate* FindAcceleratorTable(int id) {
    return FindResource(RegisteredResources().accelerators, id);
}

// One number names both the menu and the accelerator table, and either may be absent.
CFrameMenu::CFrameMenu(QMainWindow& frame, int resourceId) : QObject(&frame), m_frame(frame) {
    if (const MenuTemplate* menu = FindMenuTemplate(resourceId)) Build(*menu);
    if (const AcceleratorTableTemplate* table = FindAcceleratorTable(resourceId)) {
        m_accelerators = table->entries;
    }
    // Ahead of every control: a line edit would otherwise take Ctrl+C as its own copy.
    qApp->installEventFilter(this);
    UpdateCommandUI();
}

void CFrameMenu::Build(const MenuTemplate& menu) {
    QMenuBar* bar = m_frame.menuBar();
    bar->clear();
    for (const PopupMenuTemplate& popupTemplate : menu.popups) {
        QMenu* popup = bar->addMenu(TranslatedResourceText(kMenuContext, popupTemplate.text));
        for (const MenuItemTemplate& item : popupTemplate.items) {
            if (item.id == 0) {
                popup->addSeparator();
                continue;
            }
            QAction* action = AddCommand(popup, item.id,
                                         TranslatedResourceText(kMenuContext, item.text), nullptr);
            // This item anchors the recent-file list: its text is kept for when the list is empty,
            // and later entries are inserted after it.
            if (item.id == ID_FILE_MRU_FILE1) {
                m_recentMenu = popup;
                m_recentFirst = action;
                m_recentPlaceholder = action->text();
            }
        }
        connect(popup, &QMenu::aboutToShow, this, qOverload<>(&CFrameMenu::UpdateCommandUI));
    }
}

QAction* CFrameMenu::AddCommand(QMenu* popup, int id, const QString& text, QAction* before) {
    auto* action = new QAction(text, popup);
    action->setObjectName(QString::number(id));
    action->setData(id);
    // A null before appends the item at the end, as Build needs.
    popup->insertAction(before, action);
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    m_actions.push_back(action);
    // UpdateAction may replace the text, so the template's is kept to return to.
    m_templateTexts[action] = text;
    return action;
}

void CFrameMenu::OnCommand(int id, Handler handler) {
    if (handler) {
        m_handlers[id] = std::move(handler);
    } else {
        // An empty handler is never stored, since IsEnabled takes mere presence in the map as
        // bound.
        m_handlers.erase(id);
    }
    UpdateCommandUI(id);
}

void CFrameMenu::OnUpdateCommand(int id, UpdateHandler update) {
    if (update) {
        m_updates[id] = std::move(update);
    } else {
        m_updates.erase(id);
    }
    UpdateCommandUI(id);
}

bool CFrameMenu::Execute(int id) {
    // IsEnabled is false for an unbound command, which is what lets the lookup below use at.
    if (!IsEnabled(id)) return false;
    // A copy: the handler may rebind its own command.
    const Handler handler = m_handlers.at(id);
    handler();
    return true;
}

bool CFrameMenu::IsEnabled(int id) const {
    if (m_handlers.count(id) == 0) return false;
    if (const auto update = m_updates.find(id); update != m_updates.end()) {
        CCmdUI ui;
        update->second(ui);
        if (!ui.enabled) return false;
    }
    // Recent-file commands also need an entry behind them: with three files, ID_FILE_MRU_FILE1 + 2
    // is enabled and ID_FILE_MRU_FILE1 + 3 is not.
    if (id < ID_FILE_MRU_FILE1 || id >= ID_FILE_MRU_FILE1 + kRecentCommands) return true;
    const int recentCount = m_recentFiles != nullptr ? m_recentFiles->GetSize() : 0;
    return id - ID_FILE_MRU_FILE1 < recentCount;
}

void CFrameMenu::SetRecentFileList(const CRecentFileList* list) {
    m_recentFiles = list;
    UpdateCommandUI();
}

void CFrameMenu::UpdateCommandUI() {
    // Runs first because it may add to m_actions, which the loop below walks.
    UpdateRecentFiles();
    for (QAction* action : m_actions) UpdateAction(action);
}

void CFrameMenu::UpdateCommandUI(int id) {
    // A recent-file entry's state goes with the list's length.
    if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + kRecentCommands) {
        UpdateCommandUI();
        return;
    }
    // No stop at the first match: several items may carry the same command.
    for (QAction* action : m_actions)
        if (action->data().toInt() == id) UpdateAction(action);
}

// The update handler runs twice here, once inside IsEnabled and once for the text and tick, so it
// should have no side effects.
void CFrameMenu::UpdateAction(QAction* action) {
    const int id = action->data().toInt();
    action->setEnabled(IsEnabled(id));
    const auto update = m_updates.find(id);
    // Without an update handler the text is left alone, which keeps the file names that
    // UpdateRecentFiles set.
    if (update == m_updates.end()) return;
    CCmdUI ui;
    update->second(ui);
    action->setText(ui.text.isEmpty() ? m_templateTexts[action] : ui.text);
    if (ui.checked) {
        // Qt flips the tick of a checkable item when it is clicked; setting it at each refresh
        // makes the update handler's answer the one that counts.
        action->setCheckable(true);
        action->setChecked(*ui.checked);
    }
}

void CFrameMenu::UpdateRecentFiles() {
    // The template had no recent-file item, so m_recentMenu is null as well.
    if (m_recentFirst == nullptr) return;
    const QStringList names =
        m_recentFiles != nullptr ? m_recentFiles->DisplayNames() : QStringList();
    m_recentFirst->setText(names.isEmpty() ? m_recentPlaceholder : RecentEntryText(0, names[0]));
    // Entries 2 and on are made the first time the list is that long and kept from then on,
    // shown or hidden: the entry being chosen may be one of them.
    while (static_cast<int>(m_recentMore.size()) + 1 < names.size()) {
        const QList<QAction*> items = m_recentMenu->actions();
        QAction* last = m_recentMore.empty() ? m_recentFirst : m_recentMore.back();
        // Past the end value gives null, which makes AddCommand append; otherwise the new entry
        // goes in front of whatever follows the last one.
        QAction* after = items.value(items.indexOf(last) + 1);
        // With three names and no further entries yet, the loop makes ID_FILE_MRU_FILE1 + 1 and +
        // 2, then stops at 2 + 1 < 3.
        const int id = ID_FILE_MRU_FILE1 + static_cast<int>(m_recentMore.size()) + 1;
        m_recentMore.push_back(AddCommand(m_recentMenu, id, QString(), after));
    }
    for (int i = 0; i < static_cast<int>(m_recentMore.size()); ++i) {
        // Names are one ahead of m_recentMore, because names[0] belongs to m_recentFirst.
        const bool shown = i + 1 < names.size();
        m_recentMore[i]->setVisible(shown);
        if (shown) m_recentMore[i]->setText(RecentEntryText(i + 1, names[i + 1]));
    }
}

QAction* CFrameMenu::GetAction(int id) const {
    for (QAction* action : m_actions) {
        if (action->data().toInt() == id) return action;
    }
    return nullptr;
}

// Returns 0 when no entry matches, so 0 cannot serve as a command number. The first matching entry
// wins.
int CFrameMenu::CommandForKey(const QKeyEvent& event) const {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & kAcceleratorModifiers;
    for (const AcceleratorTemplate& entry : m_accelerators) {
        if (entry.key == event.key() && entry.modifiers == modifiers) return entry.command;
    }
    return 0;
}

bool CFrameMenu::RunInTextField(QWidget* widget, int command) {
    const char* slot = nullptr;
    switch (command) {
        case ID_EDIT_UNDO:
            slot = "undo";
            break;
        case ID_EDIT_REDO:
            slot = "redo";
            break;
        case ID_EDIT_CUT:
            slot = "cut";
            break;
        case ID_EDIT_COPY:
            slot = "copy";
            break;
        case ID_EDIT_PASTE:
            slot = "paste";
            break;
        default:
            return false;
    }
    // Each of these has the five as slots of its own.
    if (qobject_cast<QLineEdit*>(widget) == nullptr &&
        qobject_cast<QTextEdit*>(widget) == nullptr &&
        qobject_cast<QPlainTextEdit*>(widget) == nullptr) {
        return false;
    }
    // The outcome is not looked at: true is returned even if the field has nothing to undo, so the
    // frame's own command does not run in its place.
    QMetaObject::invokeMethod(widget, slot);
    return true;
}

bool CFrameMenu::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys for other windows, such as a dialog, pass through untouched.
    if (widget == nullptr || widget->window() != &m_frame) return false;
    const int command = CommandForKey(*static_cast<QKeyEvent*>(event));
    if (command == 0) return false;
    // Claiming the override keeps Qt's shortcuts out of the way, so the key press itself comes
    // here; neither reaches the control.
    event->accept();
    // One press can arrive as an override and then as a key press; acting only on the second runs
    // the command once.
    if (type == QEvent::KeyPress && !RunInTextField(widget, command)) Execute(command);
    // The key is swallowed even when its command is disabled, so the control does not act on it
    // instead.
    return true;
}
