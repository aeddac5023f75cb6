// Menus and accelerator tables as the resource tables give them, and CFrameMenu, the menu bar
// of a main window built from them: every command known by its number, handlers bound by number,
// commands without one shown disabled, and the keys of the accelerator table translated before
// any control of the window sees them, except that a text field keeps its editing keys: undo,
// redo, cut, copy and paste run the field's own commands there.
#pragma once

#include <QObject>
#include <QString>
#include <Qt>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class CRecentFileList;
class QAction;
class QKeyEvent;
class QMainWindow;
class QMenu;

// One item of a popup menu; an id of 0 is a separator. The text may hold a tab, which sets the
// shortcut apart at the right edge, and "&" before the mnemonic letter.
struct MenuItemTemplate {
    int id;
    const char* text;  // UTF-8
};

struct PopupMenuTemplate {
    const char* text;  // UTF-8
    std::vector<MenuItemTemplate> items;
};

struct MenuTemplate {
    int id;
    std::vector<PopupMenuTemplate> popups;
};

// A key with exactly these modifiers (Shift, Ctrl, Alt) stands for command.
struct AcceleratorTemplate {
    Qt::KeyboardModifiers modifiers;
    Qt::Key key;
    int command;
};

struct AcceleratorTableTemplate {
    int id;
    std::vector<AcceleratorTemplate> entries;
};

// The menu or accelerator table numbered id among the registered resources; null when none.
const MenuTemplate* FindMenuTemplate(int id);
const AcceleratorTableTemplate* FindAcceleratorTable(int id);

// The command that stands for the recent-file list: entry i (from 0) is command
// ID_FILE_MRU_FILE1 + i; while the list is empty its place shows the template's item disabled.
// What a command's item shows, asked for whenever the menu opens or UpdateCommandUI runs.
struct CCmdUI {
    bool enabled = true;
    QString text;  // empty: the template's text
    // Set: the item is one that is ticked or not, and this is its tick.
    std::optional<bool> checked;
};

class CFrameMenu : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using UpdateHandler = std::function<void(CCmdUI&)>;

    // Builds menu resourceId as frame's menu bar and translates the keys of accelerator table
    // resourceId while the focus is anywhere in frame. Owned by frame.
    CFrameMenu(QMainWindow& frame, int resourceId);

    // Binds command id to handler, or unbinds it with an empty one. A command runs from its
    // menu item or its key only while it has a handler; otherwise it is shown disabled and its
    // key does nothing.
    void OnCommand(int id, Handler handler);
    // Binds command id to update, which may disable a command that has a handler and give its
    // item another text; an empty one unbinds it.
    void OnUpdateCommand(int id, UpdateHandler update);
    // Runs the handler of command id; false when it has none or it is disabled.
    bool Execute(int id);
    bool IsEnabled(int id) const;

    // The list whose entries the File menu shows; read whenever the menu opens or
    // UpdateCommandUI runs. Null shows the list as empty. Must outlive this object or be reset.
    void SetRecentFileList(const CRecentFileList* list);
    // Brings every item's enabled state and the recent-file entries up to date.
    void UpdateCommandUI();

    // The menu item of command id; null when the menu has none.
    QAction* GetAction(int id) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build(const MenuTemplate& menu);
    // Brings the items of command id up to date: binding one command changes no other.
    void UpdateCommandUI(int id);
    void UpdateAction(QAction* action);
    QAction* AddCommand(QMenu* popup, int id, const QString& text, QAction* before);
    void UpdateRecentFiles();
    int CommandForKey(const QKeyEvent& event) const;
    // Runs an editing command as the text field widget's own; false when widget is no text
    // field or command no editing command.
    static bool RunInTextField(QWidget* widget, int command);

    QMainWindow& m_frame;
    std::vector<AcceleratorTemplate> m_accelerators;
    std::map<int, Handler> m_handlers;
    std::map<int, UpdateHandler> m_updates;
    std::map<QAction*, QString> m_templateTexts;
    std::vector<QAction*> m_actions;
    const CRecentFileList* m_recentFiles = nullptr;
    QMenu* m_recentMenu = nullptr;
    QAction* m_recentFirst = nullptr;  // the template's item, which becomes entry 1
    QString m_recentPlaceholder;
    std::vector<QAction*> m_recentMore;  // entries 2 and on, hidden beyond the list's length
};
