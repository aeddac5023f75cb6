/*
 * Wraps each table step in a command on Qt's undo stack, which keeps the order, the limit and the
 * captions. Undo and Redo run a command, which changes the table through its step and leaves the
 * task's slot in m_focus, shared by reference because QUndoCommand's undo and redo return nothing.
 * Commands refer to the document too, so it must outlive their use.
 */
#include "board/boardhistory.h"

#include <QUndoCommand>
#include <QUndoStack>
#include <utility>

namespace {

class StepCommand : public QUndoCommand {
public:
    StepCommand(CQuondaDoc& doc, TableStep step, const QString& caption, int& focus)
        : QUndoCommand(caption), m_doc(doc), m_step(std::move(step)), m_focus(focus) {}

    void undo() override {
        m_step.PutBack(m_doc);
        m_focus = m_step.FocusBefore();
    }
    void redo() override {
        // The command made the change itself before the step was pushed.
        if (m_pushing) {
            // QUndoStack's push calls redo at once; skipping that first call keeps the change from
            // being made twice.
            m_pushing = false;
            return;
        }
        m_step.MakeAgain(m_doc);
        m_focus = m_step.FocusAfter();
    }

    const TableStep& Step() const { return m_step; }

private:
    CQuondaDoc& m_doc;
    TableStep m_step;
    int& m_focus;
    bool m_pushing = true;
};

}  // namespace

BoardHistory::BoardHistory(QObject* parent) : QObject(parent), m_stack(new QUndoStack(this)) {
    // Qt takes a limit only while the stack is empty, so it is set here.
    m_stack->setUndoLimit(kStepLimit);
}

void BoardHistory::Push(CQuondaDoc& doc, TableStep step, const QString& caption) {
    // Pushing an empty step would also discard the undone steps that Redo could still make.
    if (!step.ChangesAnything()) return;
    m_stack->push(new StepCommand(doc, std::move(step), caption, m_focus));
}

std::optional<int> BoardHistory::Undo() {
    if (!m_stack->canUndo()) return std::nullopt;
    m_stack->undo();
    return m_focus;
}

std::optional<int> BoardHistory::Redo() {
    if (!m_stack->canRedo()) return std::nullopt;
    m_stack->redo();
    return m_focus;
}

bool BoardHistory::CanUndo() const {
    return m_stack->canUndo();
}

bool BoardHistory::CanRedo() const {
    return m_stack->canRedo();
}

QString BoardHistory::UndoCaption() const {
    return m_stack->undoText();
}

QString BoardHistory::RedoCaption() const {
    return m_stack->redoText();
}

void BoardHistory::Clear() {
    m_stack->clear();
}

int BoardHistory::Count() const {
    return m_stack->count();
}

size_t BoardHistory::KeptBytes() const {
    size_t bytes = 0;
    for (int i = 0; i < m_stack->count(); ++i) {
        // The cast holds because Push alone adds commands, and it adds only StepCommand.
        bytes += sizeof(StepCommand) +
                 static_cast<const StepCommand*>(m_stack->command(i))->Step().KeptBytes();
    }
    return bytes;
}
