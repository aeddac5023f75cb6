#include "sync/contentlines.h"

#include <optional>

namespace {

// The value starts after the first colon that no quoted parameter value holds.
qsizetype ValueStart(QByteArrayView line) {
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) return i + 1;
    }
    return -1;
}

}  // namespace

ContentLines::ContentLines(const QByteArray& object) {
    // Every object of a first sync comes through here: a line that is not folded is read where
    // it stands in the object, and only a folded one is put together.
    m_lines.reserve(size_t(object.count('\n')) + 1);
    struct Logical {
        qsizetype begin = 0;   // of its first physical line
        qsizetype length = 0;  // of its first physical line, without the line end
        QByteArray joined;     // the folded ones only: the line unfolded
    };
    std::vector<Logical> logical;
    logical.reserve(m_lines.capacity());
    const char* bytes = object.constData();
    qsizetype pos = 0;
    while (pos < object.size()) {
        const qsizetype newline = object.indexOf('\n', pos);
        const qsizetype end = newline < 0 ? object.size() : newline + 1;
        qsizetype length = end - pos;
        if (length > 0 && bytes[pos + length - 1] == '\n') --length;
        if (length > 0 && bytes[pos + length - 1] == '\r') --length;
        const bool folded = !m_lines.empty() && (bytes[pos] == ' ' || bytes[pos] == '\t');
        if (folded) {
            m_lines.back().raw.append(bytes + pos, end - pos);
            Logical& last = logical.back();
            if (last.joined.isNull()) last.joined = QByteArray(bytes + last.begin, last.length);
            last.joined.append(bytes + pos + 1, length - 1);
        } else {
            m_lines.push_back(Line{QByteArray(bytes + pos, end - pos), {}, {}});
            logical.push_back(Logical{pos, length, {}});
        }
        pos = end;
    }
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Logical& l = logical[i];
        const QByteArrayView text = l.joined.isNull() ? QByteArrayView(bytes + l.begin, l.length)
                                                      : QByteArrayView(l.joined);
        // Named as libical names lines: up to the first ';' or ':', white space after the name
        // left out; a line with neither is no content line, and libical passes over it.
        qsizetype nameEnd = 0;
        while (nameEnd < text.size() && text[nameEnd] != ';' && text[nameEnd] != ':') ++nameEnd;
        if (nameEnd == text.size()) continue;
        qsizetype end = nameEnd;
        while (end > 0 && QByteArrayView(" \t\r").contains(text[end - 1])) --end;
        m_lines[i].name = text.first(end).toByteArray().toUpper();
        const qsizetype valueStart = ValueStart(text);
        if (valueStart >= 0) m_lines[i].value = text.sliced(valueStart).toByteArray();
    }
    m_insertAt = m_lines.size();
}

bool ContentLines::SelectMaster() {
    return Select(std::nullopt);
}

bool ContentLines::SelectTodo(size_t index) {
    return Select(index);
}

bool ContentLines::Select(std::optional<size_t> index) {
    m_own.clear();
    m_added.clear();
    struct Todo {
        size_t begin = 0;
        size_t end = 0;
        bool override = false;
    };
    std::vector<Todo> todos;
    std::optional<Todo> open;
    std::vector<QByteArray> components;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.name == "BEGIN") {
            components.push_back(line.value.trimmed().toUpper());
            // Names are told apart by how they begin, as libical does.
            if (components.size() == 2 && components[0].startsWith("VCALENDAR") &&
                components[1].startsWith("VTODO")) {
                open = Todo{i, m_lines.size(), false};
            }
        } else if (line.name == "END") {
            if (components.size() == 2 && open) {
                open->end = i;
                todos.push_back(*open);
                open.reset();
            }
            if (!components.empty()) components.pop_back();
        } else if (open && components.size() == 2 && line.name == "RECURRENCE-ID") {
            open->override = true;
        }
    }
    // A calendar cut short still shows its last VTODO to the reader.
    if (open) todos.push_back(*open);
    m_todoCount = todos.size();
    if (todos.empty() || (index && *index >= todos.size())) return false;
    m_masterIndex = index.value_or(0);
    for (size_t k = 0; k < todos.size() && !index; ++k) {
        if (!todos[k].override) {
            m_masterIndex = k;
            break;
        }
    }
    const Todo& master = todos[m_masterIndex];

    const QByteArray& begin = m_lines[master.begin].raw;
    m_lineEnd = begin.endsWith("\r\n") ? "\r\n" : "\n";
    m_insertAt = master.end;
    int depth = 0;
    for (size_t i = master.begin + 1; i < master.end; ++i) {
        const QByteArray& name = m_lines[i].name;
        if (name == "BEGIN") {
            // Properties come before the components a VTODO holds.
            if (depth == 0 && m_insertAt == master.end) m_insertAt = i;
            ++depth;
        } else if (name == "END") {
            --depth;
        } else if (depth == 0 && !name.isEmpty()) {
            m_own.push_back(i);
        }
    }
    return true;
}

std::vector<QByteArray> ContentLines::OwnNames() const {
    std::vector<QByteArray> names;
    names.reserve(m_own.size());
    for (const size_t i : m_own) {
        if (!m_lines[i].dropped) names.push_back(m_lines[i].name);
    }
    return names;
}

void ContentLines::Set(const QByteArray& name, const QByteArray& line) {
    bool replaced = false;
    for (const size_t i : m_own) {
        Line& own = m_lines[i];
        if (own.dropped || own.name != name) continue;
        if (replaced) {
            own.dropped = true;
        } else {
            own.raw = line;
            replaced = true;
        }
    }
    if (!replaced) m_added += line;
}

void ContentLines::Remove(const QByteArray& name,
                          const std::function<bool(const QByteArray&)>& drop) {
    for (const size_t i : m_own) {
        Line& own = m_lines[i];
        if (own.name == name && (!drop || drop(own.value))) own.dropped = true;
    }
}

void ContentLines::SetInEveryTodo(const QByteArray& name, const QByteArray& line) {
    std::vector<QByteArray> components;
    for (Line& own : m_lines) {
        if (own.name == "BEGIN") {
            components.push_back(own.value.trimmed().toUpper());
        } else if (own.name == "END") {
            if (!components.empty()) components.pop_back();
        } else if (components.size() == 2 && components[0].startsWith("VCALENDAR") &&
                   components[1].startsWith("VTODO") && own.name == name && !own.dropped) {
            own.raw = line;
        }
    }
}

QByteArray ContentLines::ToBytes() const {
    QByteArray out;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (i == m_insertAt) out += m_added;
        if (!m_lines[i].dropped) out += m_lines[i].raw;
    }
    if (m_insertAt >= m_lines.size() && !m_added.isEmpty()) {
        // A VTODO cut short: its last line may have no line end to stand behind.
        if (!out.isEmpty() && !out.endsWith('\n')) out += m_lineEnd;
        out += m_added;
    }
    return out;
}
