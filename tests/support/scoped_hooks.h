// ScopedHooks: answers the framework's seams for one test and puts the previous table back when
// it goes. Message boxes are recorded with their icon and buttons and answered at once; the wait
// cursor is recorded in the same event log; "now", modal dialogs, the colour dialog and the file
// dialog answer as the test sets them.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/hooks.h"

class ScopedHooks {
public:
    struct MessageBoxShown {
        QString text;
        MessageIcon icon;
        MessageButtons buttons;
    };

    ScopedHooks() : m_saved(FrameworkHooks()) {
        FrameworkHookTable& hooks = FrameworkHooks();
        hooks.messageBox = [this](const QString& text, MessageIcon icon, MessageButtons buttons) {
            m_messageBoxes.push_back({text, icon, buttons});
            m_events << QStringLiteral("message: ") + text;
            if (buttons == MessageButtons::Ok) return IDOK;
            return m_onQuestion ? m_onQuestion(text, buttons) : m_questionAnswer;
        };
        hooks.waitCursor = [this](bool busy) {
            m_events << (busy ? QStringLiteral("wait on") : QStringLiteral("wait off"));
        };
        hooks.chooseColor = [this](COLORREF&) {
            m_events << QStringLiteral("colour dialog");
            return false;
        };
        hooks.chooseFile = [this](FileDialogKind, const QString&) {
            m_events << QStringLiteral("file dialog");
            return QString();
        };
    }
    ~ScopedHooks() { FrameworkHooks() = m_saved; }
    ScopedHooks(const ScopedHooks&) = delete;
    ScopedHooks& operator=(const ScopedHooks&) = delete;

    // The answer to every message box with more buttons than OK (IDYES, IDNO, IDCANCEL,
    // IDOVERWRITE, IDRELOAD, IDSAVEAS).
    void AnswerQuestions(int answer) {
        m_questionAnswer = answer;
        m_onQuestion = nullptr;
    }
    // Each such message box is answered by answer, which may act first (make room on a disk).
    void OnQuestion(std::function<int(const QString& text, MessageButtons buttons)> answer) {
        m_onQuestion = std::move(answer);
    }
    // The clock stands still at seconds since the epoch.
    void SetNow(int64_t seconds) {
        FrameworkHooks().now = [seconds] { return seconds; };
    }
    // Each modal dialog is handed to answer instead of running its own loop; the dialog ends
    // with what answer returns.
    void OnModal(std::function<int(CDialog&)> answer) {
        FrameworkHooks().showModal = std::move(answer);
    }
    void OnChooseColor(std::function<bool(COLORREF&)> answer) {
        FrameworkHooks().chooseColor = [this, answer = std::move(answer)](COLORREF& colour) {
            m_events << QStringLiteral("colour dialog");
            return answer(colour);
        };
    }
    void OnChooseFile(std::function<QString(FileDialogKind, const QString&)> answer) {
        FrameworkHooks().chooseFile = [this, answer = std::move(answer)](FileDialogKind kind,
                                                                         const QString& initial) {
            m_events << QStringLiteral("file dialog");
            return answer(kind, initial);
        };
    }

    const std::vector<MessageBoxShown>& messageBoxes() const { return m_messageBoxes; }
    // The texts of the message boxes shown, in order.
    QStringList messages() const {
        QStringList texts;
        for (const MessageBoxShown& shown : m_messageBoxes) texts << shown.text;
        return texts;
    }
    // Everything seen, in order: "message: <text>", "wait on", "wait off", "colour dialog",
    // "file dialog".
    const QStringList& events() const { return m_events; }

private:
    FrameworkHookTable m_saved;
    std::vector<MessageBoxShown> m_messageBoxes;
    QStringList m_events;
    int m_questionAnswer = IDCANCEL;
    std::function<int(const QString&, MessageButtons)> m_onQuestion;
};
