// BoardHistory: the board's undo history over Qt's undo stack. Each entry is a step of the table
// that its command has already made; undoing or redoing one only changes the table, and tells
// which task it concerns, so that the board saves, rebuilds and selects around it. No window.
#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <optional>

#include "tasks/tablestep.h"

class CQuondaDoc;
class QUndoStack;

class BoardHistory : public QObject {
    Q_OBJECT
public:
    // At least this many steps are kept; older ones are dropped.
    static constexpr int kStepLimit = 100;

    explicit BoardHistory(QObject* parent = nullptr);

    // Records a step that doc has just gone through, under the caption of its command. A step
    // that changed nothing is not kept.
    void Push(CQuondaDoc& doc, TableStep step, const QString& caption);
    // Puts back the last step, or makes the last undone one again; the slot of the task it
    // concerns (-1: none), or nothing when there was no step.
    std::optional<int> Undo();
    std::optional<int> Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    // The caption of the step that Undo or Redo would take.
    QString UndoCaption() const;
    QString RedoCaption() const;
    // Forgets every step: the table is another one now.
    void Clear();
    int Count() const;
    // What the kept steps hold, in bytes.
    size_t KeptBytes() const;

private:
    QUndoStack* m_stack;
    int m_focus = -1;
};
