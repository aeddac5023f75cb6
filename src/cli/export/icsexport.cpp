#include <QCryptographicHash>
#include <ctime>
#include <map>

#include "cli/export/exporters.h"
#include "store/quondadoc.h"

namespace {

// Content lines are at most 75 octets; a longer one goes on after CRLF and a space, never
// inside a UTF-8 character.
void AppendLine(std::string& out, const std::string& line) {
    size_t pos = 0;
    size_t room = 75;
    while (line.size() - pos > room) {
        size_t cut = pos + room;
        while (cut > pos && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out.append(line, pos, cut - pos);
        out += "\r\n ";
        pos = cut;
        room = 74;
    }
    out.append(line, pos, std::string::npos);
    out += "\r\n";
}

// TEXT values: backslash, semicolon and comma escaped, every line break as \n. Other control
// characters have no place in a TEXT value and become spaces.
std::string EscapeText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += c;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\\n";
        } else if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// 20240105T000700Z; empty when the time has no calendar form.
std::string UtcDateTime(CTime time) {
    const int64_t seconds = time.GetTime();
    if (seconds < 0 || seconds > CTime::kLastShownTime) return std::string();
    const time_t t = static_cast<time_t>(seconds);
    tm utc{};
    gmtime_r(&t, &utc);
    return FormatString("%04d%02d%02dT%02d%02d%02dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                        utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

// A task has no identifier of its own, and its slot changes when it is moved. What travels with
// it through a move is its text and its item time (the moment it was added, unless edited), and
// neither changes when it is finished, restored or excluded. So the UID is a hash of the two;
// tasks alike in both are told apart by their order among themselves, which no move changes
// (exchanging two of them changes nothing either). Editing the text or the time makes a new UID.
std::string Uid(const ExportTask& task, int occurrence) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const int64_t t = task.time.GetTime();
    char timeBytes[8];
    for (int i = 0; i < 8; ++i)
        timeBytes[i] = static_cast<char>((static_cast<uint64_t>(t) >> (8 * i)) & 0xFF);
    hash.addData(QByteArrayView(timeBytes, 8));
    hash.addData(
        QByteArrayView(task.ansiText.data(), static_cast<qsizetype>(task.ansiText.size())));
    std::string uid = hash.result().toHex().left(32).toStdString();
    if (occurrence > 1) uid += "-" + std::to_string(occurrence);
    return uid + "@quonda";
}

const char* StatusOf(int state) {
    switch (state) {
        case TASK_OPEN:
            return "NEEDS-ACTION";
        case TASK_DONE:
            return "COMPLETED";
        case TASK_EXCLUDED:
            return "CANCELLED";
        default:
            return nullptr;
    }
}

}  // namespace

std::string ExportIcs(const std::vector<ExportTask>& tasks, CTime now) {
    std::string out;
    AppendLine(out, "BEGIN:VCALENDAR");
    AppendLine(out, "VERSION:2.0");
    AppendLine(out, "PRODID:-//Quonda//quonda-cli//JA");
    const std::string stamp = UtcDateTime(now);
    std::map<std::pair<int64_t, CString>, int> seen;
    for (const ExportTask& task : tasks) {
        const int occurrence = ++seen[{task.time.GetTime(), task.ansiText}];
        AppendLine(out, "BEGIN:VTODO");
        AppendLine(out, "UID:" + Uid(task, occurrence));
        if (!stamp.empty()) AppendLine(out, "DTSTAMP:" + stamp);
        AppendLine(out, "SUMMARY:" + EscapeText(task.text));
        // A task that shows no time is due on a day, not at a moment.
        if (task.showTime) {
            const std::string due = UtcDateTime(task.time);
            if (!due.empty()) AppendLine(out, "DUE:" + due);
        } else if (const std::optional<LocalStamp> local = LocalStampOf(task.time)) {
            AppendLine(out, FormatString("DUE;VALUE=DATE:%04d%02d%02d", local->fields.year,
                                         local->fields.month, local->fields.day));
        }
        if (const char* status = StatusOf(task.state))
            AppendLine(out, std::string("STATUS:") + status);
        // An excluded task was finished before it was excluded, and keeps its finish time.
        if (task.state == TASK_DONE || task.state == TASK_EXCLUDED) {
            const std::string completed = UtcDateTime(task.doneTime);
            if (!completed.empty()) AppendLine(out, "COMPLETED:" + completed);
        }
        if (task.mark) AppendLine(out, "PRIORITY:1");
        AppendLine(out, "END:VTODO");
    }
    AppendLine(out, "END:VCALENDAR");
    return out;
}
