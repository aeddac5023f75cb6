// The content lines of an iCalendar object as they stand, for changing a few properties of one
// VTODO while every other byte, folds and line ends included, stays where it was.
#pragma once

#include <QByteArray>
#include <functional>
#include <optional>
#include <vector>

class ContentLines {
public:
    explicit ContentLines(const QByteArray& object);

    // Chooses the VTODO to edit the way the reader chooses the one it reads: the calendar's
    // first VTODO without RECURRENCE-ID, else its first. False when the calendar holds none.
    bool SelectMaster();
    // Chooses the calendar's VTODO number `index` (counting from 0), an override say, for a
    // fresh set of lines; the edits below then apply to it. False when there is no such VTODO.
    bool SelectTodo(size_t index);
    // Which VTODO of the calendar SelectMaster chose, counting from 0, and how many it holds.
    size_t MasterIndex() const { return m_masterIndex; }
    size_t TodoCount() const { return m_todoCount; }
    // The names of the master's own properties, in order.
    std::vector<QByteArray> OwnNames() const;

    // Replaces the first of the master's own properties named `name` (upper case) by `line`,
    // a whole content line with its line end, and drops the others of that name; adds `line`
    // after the master's properties when there is none.
    void Set(const QByteArray& name, const QByteArray& line);
    // Adds `line` after the master's properties, beside any of its name (EXDATE, say).
    void Add(const QByteArray& line) { m_added += line; }
    // Drops the master's own properties named `name` whose unfolded value `drop` accepts
    // (every one without `drop`).
    void Remove(const QByteArray& name, const std::function<bool(const QByteArray&)>& drop = {});
    // Replaces every property named `name` that a VTODO of the calendar holds as its own (the
    // master's and its overrides', not their VALARMs') by `line`; adds none.
    void SetInEveryTodo(const QByteArray& name, const QByteArray& line);

    // The line end the master's lines use, for lines made to stand among them.
    QByteArray LineEnd() const { return m_lineEnd; }
    QByteArray ToBytes() const;

private:
    struct Line {
        QByteArray raw;    // as it stands: every physical line of it, each with its line end
        QByteArray name;   // upper case
        QByteArray value;  // unfolded, after the first colon outside quotes
        bool dropped = false;
    };
    std::vector<Line> m_lines;
    std::vector<size_t> m_own;  // the master's own properties, not those of its VALARMs
    size_t m_insertAt = 0;      // new properties go before this line
    QByteArray m_added;
    QByteArray m_lineEnd = "\r\n";
    size_t m_masterIndex = 0;
    size_t m_todoCount = 0;

    bool Select(std::optional<size_t> index);
};
