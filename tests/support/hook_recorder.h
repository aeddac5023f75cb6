// Records what the framework shows through its hooks (message boxes, the wait cursor) in the
// order it happens, and puts the previous hooks back afterwards.
#pragma once

#include <QString>
#include <QStringList>

#include "framework/hooks.h"
#include "support/qt_printers.h"

class HookRecorder {
public:
    HookRecorder() : m_saved(FrameworkHooks()) {
        FrameworkHooks().messageBox = [this](const QString& text, MessageIcon icon,
                                             MessageButtons) {
            m_messages << text;
            m_events << (icon == MessageIcon::Exclamation ? QStringLiteral("exclamation: ")
                                                          : QStringLiteral("other icon: ")) +
                            text;
            return IDOK;
        };
        FrameworkHooks().waitCursor = [this](bool busy) {
            m_events << (busy ? QStringLiteral("wait on") : QStringLiteral("wait off"));
        };
    }
    ~HookRecorder() { FrameworkHooks() = m_saved; }
    HookRecorder(const HookRecorder&) = delete;
    HookRecorder& operator=(const HookRecorder&) = delete;

    // The texts of the message boxes shown.
    const QStringList& messages() const { return m_messages; }
    // Message boxes ("exclamation: <text>") and wait-cursor changes ("wait on", "wait off").
    const QStringList& events() const { return m_events; }

private:
    FrameworkHookTable m_saved;
    QStringList m_messages;
    QStringList m_events;
};
