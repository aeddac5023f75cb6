#include <QDateTime>
#include <QTimeZone>
#include <utility>

#include "framework/localzone.h"

// The C runtime's localtime knows no IANA zone and breaks down nothing before 1970 or after
// 3000; Qt's zones read Windows' own rules, daylight saving and its changes over the years
// included.
namespace {

// Windows' table of zones knows some by the names they had before IANA renamed them.
constexpr std::pair<const char*, const char*> kFormerNames[] = {
    {"Asia/Kolkata", "Asia/Calcutta"},
    {"Asia/Kathmandu", "Asia/Katmandu"},
    {"Asia/Ho_Chi_Minh", "Asia/Saigon"},
    {"Asia/Yangon", "Asia/Rangoon"},
    {"America/Nuuk", "America/Godthab"},
    {"Atlantic/Faroe", "Atlantic/Faeroe"},
    {"Europe/Kyiv", "Europe/Kiev"},
    {"Pacific/Chuuk", "Pacific/Truk"},
    {"Pacific/Pohnpei", "Pacific/Ponape"},
    {"Pacific/Kanton", "Pacific/Enderbury"},
    {"America/Indiana/Indianapolis", "America/Indianapolis"},
};

QTimeZone Named(const QByteArray& name) {
    QTimeZone zone(name);
    if (zone.isValid()) return zone;
    for (const auto& [now, former] : kFormerNames) {
        if (name == now) return QTimeZone(former);
    }
    // As the C library reads a TZ it does not know.
    return QTimeZone::utc();
}

// TZ is honoured when it names a zone, as on the other platforms; otherwise the zone Windows is
// set to.
QTimeZone StartZone() {
    const QByteArray tz = qgetenv("TZ");
    if (!tz.isEmpty() && (QTimeZone::isTimeZoneIdAvailable(tz) || Named(tz) != QTimeZone::utc())) {
        return Named(tz);
    }
    return QTimeZone::systemTimeZone();
}

QTimeZone& Zone() {
    static QTimeZone zone = StartZone();
    return zone;
}

}  // namespace

std::optional<LocalBreakdown> BreakDownLocal(int64_t seconds) {
    const QDateTime at = QDateTime::fromSecsSinceEpoch(seconds, Zone());
    if (!at.isValid()) return std::nullopt;
    const QDate date = at.date();
    const QTime time = at.time();
    LocalBreakdown b;
    b.fields = {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
    b.utcOffset = at.offsetFromUtc();
    return b;
}

std::optional<int64_t> InstantOfLocal(int year, int month, int day, int hour, int minute,
                                      int second) {
    // Carry over fields out of range as the C library does: months into years, the rest as
    // a count of seconds from the first of the month.
    int64_t months = static_cast<int64_t>(year) * 12 + (month - 1);
    const int64_t y = months >= 0 ? months / 12 : (months - 11) / 12;
    const int m = static_cast<int>(months - y * 12) + 1;
    const QDate first(static_cast<int>(y), m, 1);
    if (!first.isValid()) return std::nullopt;
    const int64_t rest = (static_cast<int64_t>(day) - 1) * 86400 +
                         static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 +
                         second;
    const int64_t days = rest >= 0 ? rest / 86400 : (rest - 86399) / 86400;
    const int64_t inDay = rest - days * 86400;
    const QDate date = first.addDays(days);
    const QTime time(static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60),
                     static_cast<int>(inDay % 60));
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    const QDateTime at(date, time, Zone());
    if (at.isValid()) return at.toSecsSinceEpoch();
    // A time the clocks skip: read with the offset before the change, as mktime reads it, it
    // lands after the gap by the gap's length.
    const qint64 asUtc = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
    const int before = Zone().offsetFromUtc(QDateTime::fromSecsSinceEpoch(asUtc - 86400, Qt::UTC));
    return asUtc - before;
}

void SetLocalTimeZone(const QByteArray& zone) {
    Zone() = zone.isEmpty() ? StartZone() : Named(zone);
}
