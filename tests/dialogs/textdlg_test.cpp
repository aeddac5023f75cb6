/*
 * Drives the task editor dialog through its controls, as a user would, and checks what it hands
 * back, refuses or leaves alone. Most tests register a callback with AnswerNextModal and then call
 * DoModal; the callback works on the open dialog and closes it, after which the result code, the
 * dialog's public members and the message boxes recorded by ScopedHooks are compared. The
 * registration has to come first, because DoModal does not return until the dialog is closed.
 * Short texts are expected in m_text as code page 932 bytes, and a text kept whole also in
 * m_wholeText as Unicode. The last test inspects a dialog that is never run.
 */
#include "dialogs/textdlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "resource.h"
#include "support/scoped_hooks.h"
#include "support/scoped_timezone.h"
#include "support/ui_helpers.h"
#include "support/whole_texts.h"

namespace {

// 1704412800 is midnight UTC of that day, so 187 seconds more make 00:03:07 there and 09:03:07 in
// Tokyo, nine hours ahead. The dialog shows this text only while the zone is set to match.
constexpr int64_t k20240105_090307 = 1704412987;       // Asia/Tokyo
// Also the time that "2023/2/30 12:00:00" must be read as: February 2023 has 28 days, so day 30
// runs on two days into March.
constexpr int64_t k20230302_120000 = 1677726000;       // Asia/Tokyo
const CString kShopping = "\x94\x83\x82\xA2\x95\xA8";  // 買い物 in code page 932

// Holds one dialog filled with known values, under a fixed time zone and with message boxes
// recorded. A test may run the same dialog several times; what an OK stored is then the starting
// point of the next run unless the test resets it.
class ItemEditor : public ::testing::Test {
protected:
    // m_due is not set here, yet ExpectCallersValues compares it with 0, so the tests also rely on
    // a new dialog starting without the due flag.
    ItemEditor() {
        dlg.m_time = CTime(k20240105_090307);
        dlg.m_text = kShopping;
        dlg.m_showTime = 1;
        dlg.m_mark = 0;
    }

    // Called both while the dialog is open and after it closes: a refused OK must not have stored
    // some of the fields before it found the bad one.
    void ExpectCallersValues() const {
        EXPECT_EQ(dlg.m_time.GetTime(), k20240105_090307);
        EXPECT_EQ(dlg.m_text, kShopping);
        EXPECT_EQ(dlg.m_showTime, 1);
        EXPECT_EQ(dlg.m_mark, 0);
        EXPECT_EQ(dlg.m_due, 0);
    }

    // Writes new values into the controls, as a user would.
    static void Edit(QWidget* w, const QString& time, const QString& text) {
        FindControl<QLineEdit>(w, IDC_ITEM_TIME)->setText(time);
        FindControl<QLineEdit>(w, IDC_ITEM_TEXT)->setText(text);
        // A click toggles. From the fixture's values the boxes end as 0 for the time and 1 for the
        // mark, the opposite of what the caller gave; a second Edit in the same open dialog turns
        // them back.
        FindControl<QCheckBox>(w, IDC_SHOW_TIME)->click();
        FindControl<QCheckBox>(w, IDC_MARK)->click();
    }

    // Members are built in this order and destroyed in reverse, so the zone and the hooks are in
    // place before the dialog exists and outlast it.
    ScopedTimeZone tz{"Asia/Tokyo"};
    ScopedHooks hooks;
    CTextDlg dlg;
};

TEST_F(ItemEditor, OpensWithTheCallersValuesAndTheFocusInTheText) {
    AnswerNextModal([](QWidget* w) {
        // Month, day, hour, minute and second are padded with a space to two places, which gives
        // two spaces before the 9.
        EXPECT_EQ(FindControl<QLineEdit>(w, IDC_ITEM_TIME)->text(), "2024/ 1/ 5  9: 3: 7");
        EXPECT_EQ(FindControl<QLineEdit>(w, IDC_ITEM_TEXT)->text(), QStringLiteral("買い物"));
        EXPECT_TRUE(FindControl<QCheckBox>(w, IDC_SHOW_TIME)->isChecked());
        EXPECT_FALSE(FindControl<QCheckBox>(w, IDC_MARK)->isChecked());
        EXPECT_EQ(w->focusWidget(), FindControl<QLineEdit>(w, IDC_ITEM_TEXT));
        // Typing goes on from the end of the text instead of replacing it.
        EXPECT_FALSE(FindControl<QLineEdit>(w, IDC_ITEM_TEXT)->hasSelectedText());
        FindControl<QPushButton>(w, IDCANCEL)->click();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(ItemEditor, OkTakesTheNewValues) {
    AnswerNextModal([](QWidget* w) {
        // The day past the end of February is accepted and carried into March, unlike the month 13
        // that RefusedDateTimeKeepsItOpenAndChangesNothing expects to be refused.
        Edit(w, "2023/2/30 12:00:00", QStringLiteral("牛乳"));
        FindControl<QPushButton>(w, IDOK)->click();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_time.GetTime(), k20230302_120000);
    // The bytes of 牛乳 in code page 932, two for each character.
    EXPECT_EQ(dlg.m_text, "\x8B\x8D\x93\xFB");
    EXPECT_EQ(dlg.m_showTime, 0);
    EXPECT_EQ(dlg.m_mark, 1);
    EXPECT_TRUE(hooks.messageBoxes().empty());
}

TEST_F(ItemEditor, EnterInEitherFieldConfirms) {
    // The second round opens with the text stored by the first, so its text check alone proves
    // little; the IDOK result is what shows that Enter confirmed.
    for (int field : {IDC_ITEM_TIME, IDC_ITEM_TEXT}) {
        AnswerNextModal([field](QWidget* w) {
            FindControl<QLineEdit>(w, IDC_ITEM_TEXT)->setText(QStringLiteral("牛乳"));
            PressKey(FindControl<QLineEdit>(w, field), Qt::Key_Return);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK) << field;
        EXPECT_EQ(dlg.m_text, "\x8B\x8D\x93\xFB");
        // The time field was not touched, so its padded text must read back as the very second it
        // was made from.
        EXPECT_EQ(dlg.m_time.GetTime(), k20240105_090307);
    }
}

// A text the list could not show, or could not hold, is refused as a bad date is: the dialog
// stays open with the text as typed, and says why.
TEST_F(ItemEditor, RefusedTextKeepsItOpenAsTypedAndChangesNothing) {
    struct Case {
        const char* name;
        QString text;
        QString message;
    };
    const Case cases[] = {
        {"empty", QString(), QStringLiteral("内容が空です。タスクの内容を入力してください。")},
        {"emoji", QStringLiteral("牛乳😀"),
         QStringLiteral("次の文字は Shift_JIS (コードページ 932) で表せないため保存できません: "
                        "「😀」(U+1F600)")},
        {"yen sign and hangul", QStringLiteral("¥100 한"),
         QStringLiteral("次の文字は Shift_JIS (コードページ 932) で表せないため保存できません: "
                        "「¥」(U+00A5)「한」(U+D55C)")},
    };
    // One dialog stays open through the three cases, which also shows that a refusal leaves it
    // usable for another try.
    AnswerNextModal([this, &cases](QWidget* w) {
        for (const Case& c : cases) {
            // The date is one that OkTakesTheNewValues sees accepted, so the text is the sole
            // ground for a refusal here.
            Edit(w, "2023/2/30 12:00:00", c.text);
            PressKey(FindControl<QLineEdit>(w, IDC_ITEM_TEXT), Qt::Key_Return);
            EXPECT_TRUE(w->isVisible()) << c.name;
            EXPECT_EQ(FindControl<QLineEdit>(w, IDC_ITEM_TEXT)->text(), c.text) << c.name;
            ExpectCallersValues();
        }
        FindControl<QPushButton>(w, IDCANCEL)->click();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ExpectCallersValues();
    // An assertion that stops the test, since the loop below indexes the recorded boxes by case.
    // One box per case also rules out a separate box for each bad character: the yen sign and the
    // hangul share one message.
    ASSERT_EQ(hooks.messageBoxes().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(hooks.messageBoxes()[i].text, cases[i].message) << cases[i].name;
        EXPECT_EQ(hooks.messageBoxes()[i].icon, MessageIcon::Stop);
    }
}

// A task that came whole from elsewhere (a server, another device): the editor shows it whole,
// and takes it back edited with its own characters, though not with a new one.
TEST_F(ItemEditor, ATextKeptWholeIsEditedWholeWithoutNewCharactersOutsideTheCodePage) {
    for (const QString& whole : WholeTexts()) {
        SCOPED_TRACE(whole.toStdString());
        // A new dialog for each text, so that no whole text or code page text is left over from
        // the round before.
        CTextDlg editor;
        editor.m_time = CTime(k20240105_090307);
        // The code page form may have lost characters, so the caller passes both forms and the
        // field must show the whole one.
        editor.m_text = AnsiFromQString(whole);
        editor.m_wholeText = whole;
        AnswerNextModal([&](QWidget* w) {
            auto* text = FindControl<QLineEdit>(w, IDC_ITEM_TEXT);
            EXPECT_EQ(text->text(), whole);
            // This character is new to the text, so OK must refuse it even though the text's own
            // characters outside the code page are let through. It would prove nothing with a
            // sample that already held the emoji.
            text->setText(whole + QStringLiteral("😀"));
            FindControl<QPushButton>(w, IDOK)->click();
            EXPECT_TRUE(w->isVisible());
            // The added characters exist in code page 932, so this second OK succeeds and must
            // update both forms together.
            text->setText(QStringLiteral("訂正 ") + whole);
            FindControl<QPushButton>(w, IDOK)->click();
        });
        EXPECT_EQ(editor.DoModal(), IDOK);
        EXPECT_EQ(editor.m_text, AnsiFromQString(QStringLiteral("訂正 ") + whole));
        EXPECT_EQ(editor.m_wholeText, QStringLiteral("訂正 ") + whole);
    }
    // One refusal per text: the emoji was refused each time, and the corrected text raised no box.
    ASSERT_EQ(hooks.messageBoxes().size(), WholeTexts().size());
    EXPECT_TRUE(hooks.messageBoxes()[0].text.endsWith(QStringLiteral("(U+1F600)")));
}

TEST_F(ItemEditor, WaveDashAndOtherTypedVariantsAreStoredAsTheirCodePageBytes) {
    AnswerNextModal([](QWidget* w) {
        // U+301C, U+2212, U+2016, U+00A2, U+00A3, U+00AC as a Japanese input method types them.
        FindControl<QLineEdit>(w, IDC_ITEM_TEXT)->setText(QStringLiteral("9〜10時 −5 ‖ ¢£¬"));
        FindControl<QPushButton>(w, IDOK)->click();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The literal is split after \x60 and \x7C because a hex escape takes in as many hex digits as
    // follow: "\x6010" would be read as one escape and not as a byte and the digits 10.
    EXPECT_EQ(dlg.m_text,
              "9\x81\x60"
              "10\x8E\x9E \x81\x7C"
              "5 \x81\x61 \x81\x91\x81\x92\x81\xCA");
    EXPECT_TRUE(hooks.messageBoxes().empty());
}

TEST_F(ItemEditor, RefusedDateTimeKeepsItOpenAndChangesNothing) {
    AnswerNextModal([this](QWidget* w) {
        // A month out of range, a date without a time, and a form with zeros and negative numbers.
        // The text typed with them is valid, so the refusal comes from the date.
        for (const char* bad : {"2024/13/5 9:3:7", "2024/1/5", "   0/ 0/ 0 -1:-1:-1"}) {
            Edit(w, bad, QStringLiteral("牛乳"));
            FindControl<QPushButton>(w, IDOK)->click();
            EXPECT_TRUE(w->isVisible()) << bad;
            ExpectCallersValues();
        }
        FindControl<QPushButton>(w, IDCANCEL)->click();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ExpectCallersValues();
    ASSERT_EQ(hooks.messageBoxes().size(), 3u);
    for (const ScopedHooks::MessageBoxShown& m : hooks.messageBoxes()) {
        EXPECT_EQ(m.text, QStringLiteral("日付または時刻が正しくありません。"));
        EXPECT_EQ(m.icon, MessageIcon::Stop);
        EXPECT_EQ(m.buttons, MessageButtons::Ok);
    }
}

TEST_F(ItemEditor, CancelEscapeAndCloseBoxKeepTheCallersValues) {
    const std::function<void(QWidget*)> ways[] = {
        [](QWidget* w) { FindControl<QPushButton>(w, IDCANCEL)->click(); },
        [](QWidget* w) { PressKey(FindControl<QLineEdit>(w, IDC_ITEM_TIME), Qt::Key_Escape); },
        [](QWidget* w) { w->close(); },
    };
    for (const auto& cancel : ways) {
        AnswerNextModal([&cancel](QWidget* w) {
            // The values typed are ones OK would accept, so it is the way of closing that keeps
            // them out. The dialog is reused, so a value let through by one way would also show up
            // in the rounds after it.
            Edit(w, "2023/2/30 12:00:00", QStringLiteral("牛乳"));
            cancel(w);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        ExpectCallersValues();
    }
}

// 期限 follows the date until the user sets it: a date changed in the editor is due, one typed
// back is as it was, and a tick or untick of the user's own stands whatever the date does.
TEST_F(ItemEditor, TheDueBoxFollowsTheDateUntilTheUserSetsIt) {
    // Must match the editor's own text for k20240105_090307, spaces included, for typing it back
    // to count as no change.
    const QString kShown = "2024/ 1/ 5  9: 3: 7";
    const QString kOther = "2024/ 2/ 1  9: 0: 0";
    struct Case {
        const char* name;
        int due;  // as the caller gives it
        std::function<void(QWidget*)> act;
        bool ticked;
    };
    const auto time = [](QWidget* w, const QString& text) {
        // setText emits textChanged but not textEdited, so a dialog listening to textEdited alone
        // would miss these changes.
        FindControl<QLineEdit>(w, IDC_ITEM_TIME)->setText(text);
    };
    // click() goes through the box's clicked signal as a user's click does, where setChecked would
    // emit toggled alone.
    const auto box = [](QWidget* w) { FindControl<QCheckBox>(w, IDC_DUE)->click(); };
    const Case cases[] = {
        {"KeptDateStaysADate", 0,
         [](QWidget* w) { FindControl<QLineEdit>(w, IDC_ITEM_TEXT)->setText("x"); }, false},
        {"KeptDueDateStaysDue", 1, [](QWidget*) {}, true},
        {"ChangedDateIsDue", 0, [&](QWidget* w) { time(w, kOther); }, true},
        {"DateTypedBackIsAsItWas", 0,
         [&](QWidget* w) {
             time(w, kOther);
             // The first change ticks the box and this one must untick it, so the box depends on
             // whether the date differs from the one shown at the start, not on whether it was
             // edited.
             time(w, kShown);
         },
         false},
        {"UntickedAfterChangingTheDate", 0,
         [&](QWidget* w) {
             time(w, kOther);
             box(w);
         },
         false},
        {"DueDateMadeAMereDate", 1, [&](QWidget* w) { box(w); }, false},
        {"TickedWithTheDateKept", 0, [&](QWidget* w) { box(w); }, true},
        {"UntickedThenDateChangedStaysUnticked", 1,
         [&](QWidget* w) {
             // The box opens ticked, so this click unticks it; the new date that follows would
             // tick a box the user had not touched.
             box(w);
             time(w, kOther);
         },
         false},
    };
    for (const Case& c : cases) {
        // OK writes the date and flag back into dlg. Without this reset, a case after
        // ChangedDateIsDue would open with the February date, and kShown would no longer be the
        // date it started from.
        dlg.m_time = CTime(k20240105_090307);
        dlg.m_due = c.due;
        AnswerNextModal([&c](QWidget* w) {
            // Checked before the action, so that a wrong opening state is not mistaken for a wrong
            // reaction.
            EXPECT_EQ(FindControl<QCheckBox>(w, IDC_DUE)->isChecked(), c.due != 0) << c.name;
            c.act(w);
            EXPECT_EQ(FindControl<QCheckBox>(w, IDC_DUE)->isChecked(), c.ticked) << c.name;
            FindControl<QPushButton>(w, IDOK)->click();
        });
        EXPECT_EQ(dlg.DoModal(), IDOK) << c.name;
        EXPECT_EQ(dlg.m_due, c.ticked ? 1 : 0) << c.name;
    }
}

// What the board hands the editor and takes back: the due flag travels in the task's ledger
// part, and the rest of that part is the caller's.
TEST(EditInTextDlg, GivesBackTheDueFlagWithTheValues) {
    ScopedTimeZone tz{"Asia/Tokyo"};
    ScopedHooks hooks;
    Task initial;
    initial.text = "a";
    initial.time = CTime(k20240105_090307);
    initial.ledger.id = TaskId::Random();
    AnswerNextModal([](QWidget* w) {
        // The box itself is not touched: the changed date ticks it, and that tick has to reach
        // ledger.due.
        FindControl<QLineEdit>(w, IDC_ITEM_TIME)->setText("2024/ 2/ 1  9: 0: 0");
        FindControl<QPushButton>(w, IDOK)->click();
    });
    const std::optional<Task> confirmed = EditInTextDlg(nullptr, initial);
    ASSERT_TRUE(confirmed);
    EXPECT_TRUE(confirmed->ledger.due);
    // An id made anew, or a ledger part built from nothing but the dialog's values, would fail
    // here.
    EXPECT_EQ(confirmed->ledger.id, initial.ledger.id);
}

TEST(ItemEditorTemplate, HasItsCaptionControlsAndTabOrder) {
    CTextDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Text Editor");
    EXPECT_EQ(FindControl<QPushButton>(&dlg, IDOK)->text(), "OK");
    EXPECT_TRUE(FindControl<QPushButton>(&dlg, IDOK)->isDefault());
    EXPECT_EQ(FindControl<QPushButton>(&dlg, IDCANCEL)->text(), "CANSEL");
    EXPECT_EQ(FindControl<QCheckBox>(&dlg, IDC_SHOW_TIME)->text(),
              QStringLiteral("時刻を表示する"));
    EXPECT_EQ(FindControl<QCheckBox>(&dlg, IDC_MARK)->text(), QStringLiteral("マーク"));
    EXPECT_EQ(FindControl<QCheckBox>(&dlg, IDC_DUE)->text(), QStringLiteral("期限"));

    const std::vector<ControlSymbol> symbols = {
        CONTROL_SYMBOL(IDOK),          CONTROL_SYMBOL(IDCANCEL),      CONTROL_SYMBOL(IDC_ITEM_TEXT),
        CONTROL_SYMBOL(IDC_ITEM_TIME), CONTROL_SYMBOL(IDC_SHOW_TIME), CONTROL_SYMBOL(IDC_MARK),
        CONTROL_SYMBOL(IDC_DUE)};
    std::vector<QString> order;
    // The focus chain is a ring, so the walk starts at OK and ends when it meets OK again or the
    // dialog itself. Each widget passed adds an entry, so an extra widget between the controls
    // fails the comparison as a wrong order does.
    QWidget* w = dlg.GetDlgItem(IDOK);
    do {
        order.push_back(ControlSymbolOf(w->objectName(), symbols));
        w = w->nextInFocusChain();
    } while (w != dlg.GetDlgItem(IDOK) && w != &dlg);
    EXPECT_EQ(order, (std::vector<QString>{"IDOK", "IDCANCEL", "IDC_ITEM_TEXT", "IDC_ITEM_TIME",
                                           "IDC_SHOW_TIME", "IDC_MARK", "IDC_DUE"}));
}

}  // namespace
