// What a screen reader says for each control of the board and the dialogs: every control has a
// name, no two in one window share it, and the filter pairs are numbered as the user sees them.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QSet>
#include <map>
#include <memory>
#include <vector>

#include "framework/dialog.h"
#include "framework/dialogtemplate.h"
#include "framework/formview.h"
#include "resource.h"
#include "support/ui_helpers.h"

namespace {

QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

// A window built from a template, and the widget its controls sit on.
struct Window {
    std::unique_ptr<QWidget> window;
    QWidget* controlParent;
    const DialogTemplate* form;
};

Window Build(int id) {
    if (const DialogTemplate* form = FindFormTemplate(id)) {
        auto* view = new CFormView(id, nullptr);
        return {std::unique_ptr<QWidget>(view), view->widget(), form};
    }
    auto* dialog = new CDialog(id);
    return {std::unique_ptr<QWidget>(dialog), dialog, FindDialogTemplate(id)};
}

// The widgets of the template's controls in template order; labels share one number, so the
// k-th control numbered n is the k-th child of that name.
std::vector<QWidget*> Controls(const Window& w) {
    std::vector<QWidget*> controls;
    std::map<int, int> seen;
    for (const ControlTemplate& control : w.form->controls) {
        const QList<QWidget*> named = w.controlParent->findChildren<QWidget*>(
            QString::number(control.id), Qt::FindDirectChildrenOnly);
        const int k = seen[control.id]++;
        controls.push_back(k < named.size() ? named[k] : nullptr);
    }
    return controls;
}

TEST(AccessibleNames, EveryControlOfEveryWindowHasANameOfItsOwn) {
    for (const ControlSymbol& window :
         {CONTROL_SYMBOL(IDD_QUONDA_FORM), CONTROL_SYMBOL(IDD_TEXT_EDITOR),
          CONTROL_SYMBOL(IDD_EXCLUDED_ITEMS), CONTROL_SYMBOL(IDD_ABOUTBOX)}) {
        SCOPED_TRACE(window.symbol);
        const Window w = Build(window.id);
        ASSERT_NE(w.form, nullptr);
        w.window->show();
        QSet<QString> names;
        const std::vector<QWidget*> controls = Controls(w);
        // Controls without a symbol of their own (labels, the icon) are told by place and text.
        const auto which = [&w](size_t i) {
            const ControlTemplate& c = w.form->controls[i];
            return QStringLiteral("control %1 of the template, numbered %2, text \"%3\"")
                .arg(i)
                .arg(c.id)
                .arg(QString::fromUtf8(c.text))
                .toStdString();
        };
        for (size_t i = 0; i < controls.size(); ++i) {
            ASSERT_NE(controls[i], nullptr) << which(i);
            const QString name = AccessibleName(controls[i]);
            EXPECT_FALSE(name.trimmed().isEmpty()) << which(i);
            EXPECT_TRUE(name.isEmpty() || !names.contains(name)) << name.toStdString() << " twice";
            names.insert(name);
        }
    }
}

TEST(AccessibleNames, SayWhichControlItIs) {
    struct Case {
        ControlSymbol window;
        ControlSymbol control;
        const char* name;
    };
    // The filter pairs interleave their numbers (the fourth box is 1019, its field 1020).
    const Case cases[] = {
        {CONTROL_SYMBOL(IDD_QUONDA_FORM), CONTROL_SYMBOL(IDC_OPEN_LIST), "未完了リスト"},
        {CONTROL_SYMBOL(IDD_QUONDA_FORM), CONTROL_SYMBOL(IDC_DONE_LIST), "完了リスト"},
        {CONTROL_SYMBOL(IDD_QUONDA_FORM), CONTROL_SYMBOL(IDC_FILTER_CHECK1), "フィルター 1 を使う"},
        {CONTROL_SYMBOL(IDD_QUONDA_FORM), CONTROL_SYMBOL(IDC_FILTER_EDIT1), "フィルター 1 の語"},
        {CONTROL_SYMBOL(IDD_QUONDA_FORM), CONTROL_SYMBOL(IDC_FILTER_CHECK2), "フィルター 2 を使う"},
        {CONTROL_SYMBOL(IDD_QUONDA_FORM), CONTROL_SYMBOL(IDC_FILTER_EDIT2), "フィルター 2 の語"},
        {CONTROL_SYMBOL(IDD_QUONDA_FORM), CONTROL_SYMBOL(IDC_FILTER_CHECK3), "フィルター 3 を使う"},
        {CONTROL_SYMBOL(IDD_QUONDA_FORM), CONTROL_SYMBOL(IDC_FILTER_EDIT3), "フィルター 3 の語"},
        {CONTROL_SYMBOL(IDD_QUONDA_FORM), CONTROL_SYMBOL(IDC_FILTER_CHECK4), "フィルター 4 を使う"},
        {CONTROL_SYMBOL(IDD_QUONDA_FORM), CONTROL_SYMBOL(IDC_FILTER_EDIT4), "フィルター 4 の語"},
        {CONTROL_SYMBOL(IDD_QUONDA_FORM), CONTROL_SYMBOL(IDC_FILTER_CHECK5), "フィルター 5 を使う"},
        {CONTROL_SYMBOL(IDD_QUONDA_FORM), CONTROL_SYMBOL(IDC_FILTER_EDIT5), "フィルター 5 の語"},
        {CONTROL_SYMBOL(IDD_QUONDA_FORM), CONTROL_SYMBOL(IDC_FILTER_CHECK6), "フィルター 6 を使う"},
        {CONTROL_SYMBOL(IDD_QUONDA_FORM), CONTROL_SYMBOL(IDC_FILTER_EDIT6), "フィルター 6 の語"},
        {CONTROL_SYMBOL(IDD_QUONDA_FORM), CONTROL_SYMBOL(IDC_FINISH), "終了"},
        {CONTROL_SYMBOL(IDD_TEXT_EDITOR), CONTROL_SYMBOL(IDC_ITEM_TIME), "日時"},
        {CONTROL_SYMBOL(IDD_TEXT_EDITOR), CONTROL_SYMBOL(IDC_ITEM_TEXT), "内容"},
        {CONTROL_SYMBOL(IDD_TEXT_EDITOR), CONTROL_SYMBOL(IDC_SHOW_TIME), "時刻を表示する"},
        {CONTROL_SYMBOL(IDD_TEXT_EDITOR), CONTROL_SYMBOL(IDCANCEL), "CANSEL"},
        {CONTROL_SYMBOL(IDD_EXCLUDED_ITEMS), CONTROL_SYMBOL(IDC_EXCLUDED_LIST), "排除された項目"},
    };
    for (const Case& c : cases) {
        const Window w = Build(c.window.id);
        QWidget* control = w.controlParent->findChild<QWidget*>(QString::number(c.control.id),
                                                                Qt::FindDirectChildrenOnly);
        ASSERT_NE(control, nullptr) << c.window.symbol << "/" << c.control.symbol;
        EXPECT_EQ(AccessibleName(control), QString::fromUtf8(c.name))
            << c.window.symbol << "/" << c.control.symbol;
    }
}

// The clock is called 時刻 and its time is told as its description, as it ticks.
TEST(AccessibleNames, ClockTellsItsTimeAsDescription) {
    const Window w = Build(IDD_QUONDA_FORM);
    auto* clock = w.controlParent->findChild<QLabel*>(QString::number(IDC_CLOCK));
    ASSERT_NE(clock, nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(clock);
    EXPECT_EQ(accessible->text(QAccessible::Name), "時刻");
    EXPECT_EQ(accessible->text(QAccessible::Description), " 時刻 2024/01/01 12:34:35");
    SetStaticText(clock, QStringLiteral(" 時刻 2025/ 3/ 7  9: 5: 4"));
    EXPECT_EQ(clock->text(), " 時刻 2025/ 3/ 7  9: 5: 4");
    EXPECT_EQ(accessible->text(QAccessible::Description), " 時刻 2025/ 3/ 7  9: 5: 4");
}

}  // namespace
