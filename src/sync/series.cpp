#include "sync/series.h"

#include <algorithm>
#include <memory>

#include "sync/contentlines.h"
#include "sync/icalzones.h"
#include "sync/vtodo.h"

namespace {

struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

struct IteratorFree {
    void operator()(icalrecur_iterator* i) const { icalrecur_iterator_free(i); }
};

// A rule no occurrence satisfies for a long way (BYMONTHDAY=30;BYMONTH=2 in a yearly rule, or
// EXDATEs on every instance) ends the search here rather than spinning.
constexpr int kMostInstances = 20000;

icaltimetype TimeOf(icalproperty* prop, icalcomponent* todo) {
    return prop ? icalproperty_get_datetime_with_component(prop, todo) : icaltime_null_time();
}

// The time the recurrence counts from: DTSTART, as the standard has it; a task without one counts
// from its DUE, as task clients do.
icalproperty* BaseProperty(icalcomponent* master) {
    if (icalproperty* start = icalcomponent_get_first_property(master, ICAL_DTSTART_PROPERTY))
        return start;
    return icalcomponent_get_first_property(master, ICAL_DUE_PROPERTY);
}

bool SameDay(const icaltimetype& a, const icaltimetype& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

// One occurrence named twice (an EXDATE, a RECURRENCE-ID): a date by its day, a time by its
// instant, whatever zone each is written in.
bool SameOccurrence(const icaltimetype& a, const icaltimetype& b) {
    if (a.is_date || b.is_date) return SameDay(a, b);
    return icaltime_compare(a, b) == 0;
}

bool Before(const icaltimetype& a, const icaltimetype& b) {
    if (a.is_date || b.is_date) return icaltime_compare_date_only(a, b) < 0;
    return icaltime_compare(a, b) < 0;
}

// A value of RDATE or EXDATE in the base's form: a date of a date series, the zone of its TZID.
icaltimetype ValueOf(icalproperty* prop, icalcomponent* todo, const icaltimetype& base) {
    icaltimetype t = icaltime_null_time();
    if (icalproperty_isa(prop) == ICAL_RDATE_PROPERTY) {
        const icaldatetimeperiodtype rdate = icalproperty_get_rdate(prop);
        t = icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time;
        if (icaltime_is_null_time(t)) return t;
        if (icalparameter* tzid = icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER)) {
            const char* name = icalparameter_get_tzid(tzid);
            icaltimezone* zone = icalcomponent_get_timezone(icalcomponent_get_parent(todo), name);
            if (!zone) zone = icaltimezone_get_builtin_timezone(name);
            if (zone) t.zone = zone;
        }
    } else {
        t = TimeOf(prop, todo);
    }
    if (base.is_date && !t.is_date) {
        t.is_date = 1;
        t.hour = t.minute = t.second = 0;
        t.zone = nullptr;
    }
    return t;
}

bool IsFinishedStatus(icalcomponent* todo) {
    const icalproperty_status status = icalcomponent_get_status(todo);
    return status == ICAL_STATUS_COMPLETED || status == ICAL_STATUS_CANCELLED;
}

// What no longer waits to be done: the EXDATEs, and the occurrences overrides finished.
std::vector<icaltimetype> Passed(icalcomponent* calendar, icalcomponent* master,
                                 const icaltimetype& base) {
    std::vector<icaltimetype> out;
    for (icalproperty* p = icalcomponent_get_first_property(master, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_EXDATE_PROPERTY)) {
        const icaltimetype t = ValueOf(p, master, base);
        if (!icaltime_is_null_time(t)) out.push_back(t);
    }
    const char* uid = icalcomponent_get_uid(master);
    for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_VTODO_COMPONENT); c;
         c = icalcomponent_get_next_component(calendar, ICAL_VTODO_COMPONENT)) {
        icalproperty* id = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
        const char* own = icalcomponent_get_uid(c);
        if (!id || c == master || !IsFinishedStatus(c)) continue;
        if (uid && own && qstrcmp(uid, own) != 0) continue;
        const icaltimetype t = TimeOf(id, c);
        if (!icaltime_is_null_time(t)) out.push_back(t);
    }
    return out;
}

// Every RRULE of the master: the standard lets a series have several, their instances joined.
std::vector<icalrecurrencetype> Rules(icalcomponent* master) {
    std::vector<icalrecurrencetype> out;
    for (icalproperty* p = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_RRULE_PROPERTY))
        out.push_back(icalproperty_get_rrule(p));
    return out;
}

// Seconds of calendar fields taken as UTC: differences between two times of one clock.
qint64 FieldSeconds(const icaltimetype& t) {
    icaltimetype utc = t;
    utc.zone = icaltimezone_get_utc_timezone();
    if (utc.is_date) utc.hour = utc.minute = utc.second = 0;
    utc.is_date = 0;
    return static_cast<qint64>(icaltime_as_timet(utc));
}

}  // namespace

icalcomponent* OpenOverride(icalcomponent* calendar, icalcomponent* master,
                            const Occurrence& occurrence, size_t* index) {
    const char* uid = icalcomponent_get_uid(master);
    size_t k = 0;
    for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_VTODO_COMPONENT); c;
         c = icalcomponent_get_next_component(calendar, ICAL_VTODO_COMPONENT), ++k) {
        icalproperty* id = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
        const char* own = icalcomponent_get_uid(c);
        if (!id || c == master || IsFinishedStatus(c)) continue;
        if (uid && own && qstrcmp(uid, own) != 0) continue;
        const icaltimetype t = TimeOf(id, c);
        if (icaltime_is_null_time(t) || !SameOccurrence(t, occurrence.start)) continue;
        if (index) *index = k;
        return c;
    }
    return nullptr;
}

bool Repeats(icalcomponent* master) {
    return (icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY) ||
            icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY)) &&
           !icaltime_is_null_time(TimeOf(BaseProperty(master), master));
}

std::vector<Occurrence> OpenOccurrences(icalcomponent* calendar, icalcomponent* master,
                                        size_t wanted) {
    std::vector<Occurrence> out;
    const icaltimetype base = TimeOf(BaseProperty(master), master);
    if (icaltime_is_null_time(base) || wanted == 0) return out;
    const std::vector<icaltimetype> passed = Passed(calendar, master, base);
    const auto isPassed = [&](const icaltimetype& t) {
        return std::any_of(passed.begin(), passed.end(),
                           [&](const icaltimetype& p) { return SameOccurrence(p, t); });
    };

    std::vector<icaltimetype> rdates;
    for (icalproperty* p = icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_RDATE_PROPERTY)) {
        const icaltimetype t = ValueOf(p, master, base);
        if (!icaltime_is_null_time(t) && Before(base, t)) rdates.push_back(t);
    }
    std::sort(rdates.begin(), rdates.end(), Before);

    // Each rule's instances in turn, all of them joined in order: one named by several rules
    // (or an RDATE too) is one occurrence.
    struct Rule {
        std::unique_ptr<icalrecur_iterator, IteratorFree> it;
        icaltimetype next = icaltime_null_time();
        int index = 0;  // its instances before the one in `next`
        void Advance(const icaltimetype& base) {
            next = it ? icalrecur_iterator_next(it.get()) : icaltime_null_time();
            if (!icaltime_is_null_time(next)) next.zone = base.zone;
        }
    };
    std::vector<Rule> rules;
    for (const icalrecurrencetype& recurrence : Rules(master)) {
        Rule rule;
        rule.it.reset(icalrecur_iterator_new(recurrence, base));
        rule.Advance(base);
        // The base is the first occurrence whether or not the rule names it; a rule's instance
        // on it is the same one.
        if (!icaltime_is_null_time(rule.next) && SameOccurrence(rule.next, base)) {
            rule.Advance(base);
            rule.index = 1;
        }
        rules.push_back(std::move(rule));
    }
    const auto firstIndex = [&] { return rules.empty() ? 0 : rules.front().index; };
    if (!isPassed(base)) out.push_back(Occurrence{base, 0});
    size_t r = 0;
    for (int seen = 0; out.size() < wanted && seen < kMostInstances; ++seen) {
        const Rule* earliest = nullptr;
        for (const Rule& rule : rules)
            if (!icaltime_is_null_time(rule.next) &&
                (!earliest || Before(rule.next, earliest->next)))
                earliest = &rule;
        const bool haveDate = r < rdates.size();
        if (!earliest && !haveDate) break;
        Occurrence occurrence;
        occurrence.ruleIndex = firstIndex();
        icaltimetype t;
        if (earliest && (!haveDate || !Before(rdates[r], earliest->next))) {
            t = earliest->next;
            for (Rule& rule : rules) {
                if (icaltime_is_null_time(rule.next) || !SameOccurrence(rule.next, t)) continue;
                rule.Advance(base);
                ++rule.index;
            }
            while (r < rdates.size() && SameOccurrence(rdates[r], t)) ++r;
        } else {
            t = rdates[r++];
            occurrence.fromRule = false;
        }
        if (Before(t, base) || SameOccurrence(t, base) || isPassed(t)) continue;
        occurrence.start = t;
        out.push_back(occurrence);
    }
    return out;
}

icaltimetype MovedTo(icalcomponent* master, const icaltimetype& time,
                     const Occurrence& occurrence) {
    const icaltimetype base = TimeOf(BaseProperty(master), master);
    icaltimetype out = time;
    if (base.is_date || time.is_date || occurrence.start.is_date) {
        const qint64 days = (FieldSeconds(occurrence.start) - FieldSeconds(base)) / 86400;
        icaltime_adjust(&out, static_cast<int>(days), 0, 0, 0);
        return out;
    }
    // The distance on the base's clock: a DUE an hour after DTSTART stays an hour after it
    // across a change of daylight saving time.
    icaltimetype onBaseClock = time;
    if (time.zone && base.zone && time.zone != base.zone)
        onBaseClock = icaltime_convert_to_zone(time, const_cast<icaltimezone*>(base.zone));
    const qint64 distance = FieldSeconds(onBaseClock) - FieldSeconds(base);
    out = occurrence.start;
    icaltime_adjust(&out, 0, 0, 0, static_cast<int>(distance));
    if (time.zone && out.zone && time.zone != out.zone)
        out = icaltime_convert_to_zone(out, const_cast<icaltimezone*>(time.zone));
    return out;
}

namespace {

icalcomponent* MasterOf(icalcomponent* calendar) {
    icalcomponent* first = icalcomponent_get_first_component(calendar, ICAL_VTODO_COMPONENT);
    for (icalcomponent* c = first; c;
         c = icalcomponent_get_next_component(calendar, ICAL_VTODO_COMPONENT)) {
        if (!icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY)) return c;
    }
    return first;
}

Component Parsed(const QByteArray& object) {
    if (object.contains('\0')) return nullptr;
    UseIcalZoneData();
    icalerror_set_errors_are_fatal(0);
    Component calendar(icalparser_parse_string(object.constData()));
    if (!calendar || icalcomponent_isa(calendar.get()) != ICAL_VCALENDAR_COMPONENT) return nullptr;
    return calendar;
}

// A date or time property set to `t`, its parameters (TZID, VALUE) as they stood: the value
// is written on the clock the TZID names.
icalproperty* WithTime(icalproperty* prop, icaltimetype t) {
    icalproperty* copy = icalproperty_new_clone(prop);
    if (t.zone != icaltimezone_get_utc_timezone()) t.zone = nullptr;
    if (icalproperty_isa(copy) == ICAL_DTSTART_PROPERTY)
        icalproperty_set_dtstart(copy, t);
    else
        icalproperty_set_due(copy, t);
    return copy;
}

icaltimetype UtcNow(CTime now) {
    return icaltime_from_timet_with_zone(static_cast<time_t>(now.GetTime()), 0,
                                         icaltimezone_get_utc_timezone());
}

}  // namespace

QByteArray MoveSeriesOn(const QByteArray& serverCopy, CTime now) {
    const Component calendar = Parsed(serverCopy);
    if (!calendar) return QByteArray();
    icalcomponent* master = MasterOf(calendar.get());
    if (!master || !Repeats(master)) return QByteArray();
    const std::vector<Occurrence> open = OpenOccurrences(calendar.get(), master, 2);
    if (open.size() < 2) return QByteArray();
    const Occurrence& next = open[1];

    ContentLines lines(serverCopy);
    if (!lines.SelectMaster()) return QByteArray();
    const QByteArray end = lines.LineEnd();
    icalproperty* rrule = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY);
    // Moving the start of a series of several rules would move what each takes from it (a
    // weekday, a day of the month) for all of them: the one done is passed by an EXDATE instead,
    // as for an RDATE.
    const bool byExdate = !next.fromRule || Rules(master).size() > 1;
    if (byExdate) {
        icaltimetype done = open[0].start;
        icalproperty* exdate = icalproperty_new_exdate(done);
        if (done.zone && done.zone != icaltimezone_get_utc_timezone()) {
            done.zone = nullptr;
            icalproperty_set_exdate(exdate, done);
            const char* tzid = icaltimezone_get_tzid(const_cast<icaltimezone*>(open[0].start.zone));
            if (tzid) icalproperty_add_parameter(exdate, icalparameter_new_tzid(tzid));
        }
        lines.Add(PropertyLine(exdate, end));
    } else {
        for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DUE_PROPERTY}) {
            icalproperty* prop = icalcomponent_get_first_property(master, kind);
            if (!prop) continue;
            const icaltimetype moved = MovedTo(master, TimeOf(prop, master), next);
            lines.Set(kind == ICAL_DTSTART_PROPERTY ? "DTSTART" : "DUE",
                      PropertyLine(WithTime(prop, moved), end));
        }
    }
    // A COUNT counts from the series' start: what lies behind the new start is used up.
    if (rrule && !byExdate && next.ruleIndex > 0) {
        icalrecurrencetype rule = icalproperty_get_rrule(rrule);
        if (rule.count > 0) {
            rule.count -= next.ruleIndex;
            if (rule.count > 0) {
                icalproperty* copy = icalproperty_new_clone(rrule);
                icalproperty_set_rrule(copy, rule);
                lines.Set("RRULE", PropertyLine(copy, end));
            } else {
                lines.Remove("RRULE");  // what is left are RDATEs
            }
        }
    }
    // Our exact time belongs to the occurrence done.
    lines.Remove("X-QUONDA-TIME");
    icalproperty* sequence = icalcomponent_get_first_property(master, ICAL_SEQUENCE_PROPERTY);
    const int raised = (sequence ? std::max(0, icalproperty_get_sequence(sequence)) : 0) + 1;
    lines.Set("SEQUENCE", PropertyLine(icalproperty_new_sequence(raised), end));
    lines.Set("LAST-MODIFIED", PropertyLine(icalproperty_new_lastmodified(UtcNow(now)), end));
    lines.Set("DTSTAMP", PropertyLine(icalproperty_new_dtstamp(UtcNow(now)), end));
    const QByteArray moved = lines.ToBytes();

    // Sent only when it reads back as the series at its next occurrence.
    const Component back = Parsed(moved);
    icalcomponent* backMaster = back ? MasterOf(back.get()) : nullptr;
    if (!backMaster || !Repeats(backMaster) || !ReadVTodo(moved, now, nullptr)) return QByteArray();
    const std::vector<Occurrence> first = OpenOccurrences(back.get(), backMaster, 1);
    if (first.empty() || !SameOccurrence(first[0].start, next.start)) return QByteArray();
    return moved;
}

namespace {

// An instant as the series writes a time like `like`: a date by this side's local day, a
// floating time on this side's clock, any other in its own zone.
icaltimetype OnClockOf(CTime instant, const icaltimetype& like) {
    if (like.is_date || !like.zone) {
        const LocalTimeFields f = instant.GetLocalFields();
        icaltimetype t = icaltime_null_time();
        t.year = f.year;
        t.month = f.month;
        t.day = f.day;
        t.is_date = like.is_date;
        if (!like.is_date) {
            t.hour = f.hour;
            t.minute = f.minute;
            t.second = f.second;
        }
        return t;
    }
    // The fields come on the zone's clock, but libical leaves them marked as UTC.
    icaltimetype t = icaltime_from_timet_with_zone(static_cast<time_t>(instant.GetTime()), 0,
                                                   const_cast<icaltimezone*>(like.zone));
    t.zone = like.zone;
    return t;
}

icaltimetype InZoneOf(const icaltimetype& t, const icaltimetype& like) {
    if (t.zone && like.zone && t.zone != like.zone)
        return icaltime_convert_to_zone(t, const_cast<icaltimezone*>(like.zone));
    return t;
}

// Where the base would stand for the master's `shown` time to be at `at`: MovedTo undone.
icaltimetype BaseFor(icalcomponent* master, const icaltimetype& shown, const icaltimetype& at) {
    icaltimetype out = TimeOf(BaseProperty(master), master);
    if (out.is_date || shown.is_date || at.is_date) {
        const qint64 days = (FieldSeconds(at) - FieldSeconds(shown)) / 86400;
        icaltime_adjust(&out, static_cast<int>(days), 0, 0, 0);
        return out;
    }
    const qint64 distance = FieldSeconds(InZoneOf(at, out)) - FieldSeconds(InZoneOf(shown, out));
    icaltime_adjust(&out, 0, 0, 0, static_cast<int>(distance));
    return out;
}

}  // namespace

bool FollowsInSeries(const QByteArray& object, CTime earlier, CTime later) {
    if (later.GetTime() <= earlier.GetTime()) return false;
    const Component calendar = Parsed(object);
    icalcomponent* master = calendar ? MasterOf(calendar.get()) : nullptr;
    if (!master || !Repeats(master)) return false;
    icalproperty* shownProp = icalcomponent_get_first_property(master, ICAL_DUE_PROPERTY);
    if (!shownProp) shownProp = icalcomponent_get_first_property(master, ICAL_DTSTART_PROPERTY);
    const icaltimetype shown = TimeOf(shownProp, master);
    const icaltimetype from = OnClockOf(earlier, shown);
    const icaltimetype to = OnClockOf(later, shown);
    const icaltimetype anchor = BaseFor(master, shown, from);
    // An occurrence shows at its open override's own date, when that has one.
    const icalproperty_kind shownKind = icalproperty_isa(shownProp);
    const auto shownAt = [&](const icaltimetype& start) {
        const Occurrence occurrence{start};
        if (icalcomponent* own = OpenOverride(calendar.get(), master, occurrence))
            if (icalproperty* date = icalcomponent_get_first_property(own, shownKind))
                return TimeOf(date, own);
        return MovedTo(master, shown, occurrence);
    };
    const auto showsAt = [&](const icaltimetype& start, const icaltimetype& at) {
        return SameOccurrence(InZoneOf(shownAt(start), at), at);
    };

    const std::vector<Occurrence> now = OpenOccurrences(calendar.get(), master, 1);
    bool fromIsOne = !now.empty() && showsAt(now[0].start, from);
    bool toIsOne = false;
    const icaltimetype base = TimeOf(BaseProperty(master), master);
    // Gathered first: asking the master anything moves its one property cursor.
    std::vector<icaltimetype> rdates;
    for (icalproperty* p = icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_RDATE_PROPERTY))
        rdates.push_back(ValueOf(p, master, base));
    for (const icaltimetype& t : rdates) {
        if (icaltime_is_null_time(t)) continue;
        fromIsOne = fromIsOne || showsAt(t, from);
        toIsOne = toIsOne || showsAt(t, to);
    }
    for (icalrecurrencetype rule : Rules(master)) {
        if (toIsOne) break;
        rule.count = 0;
        rule.until = icaltime_null_time();
        std::unique_ptr<icalrecur_iterator, IteratorFree> it(icalrecur_iterator_new(rule, anchor));
        if (!it) continue;
        for (int seen = 0; seen < kMostInstances; ++seen) {
            icaltimetype t = icalrecur_iterator_next(it.get());
            if (icaltime_is_null_time(t)) break;
            t.zone = anchor.zone;
            // The rule names the anchor when it is one of its own instances.
            if (seen == 0 && SameOccurrence(t, anchor)) fromIsOne = true;
            const icaltimetype at = InZoneOf(shownAt(t), to);
            if (SameOccurrence(at, to)) {
                toIsOne = true;
                break;
            }
            if (Before(to, at)) break;
        }
    }
    return fromIsOne && toIsOne;
}

QByteArray MoveSeriesOnTo(const QByteArray& serverCopy, CTime time, bool showTime, CTime now) {
    // Far enough for any series a device fell behind on; a target further on is no move of its.
    constexpr int kMostMoves = 1000;
    QByteArray at = serverCopy;
    for (int step = 0; step <= kMostMoves; ++step) {
        const std::optional<RemoteTask> read = ReadVTodo(at, now, nullptr);
        if (!read || read->task.state != TASK_OPEN || read->task.time.GetTime() > time.GetTime())
            return QByteArray();
        if (read->task.time == time)
            return (read->task.showTime != 0) == showTime ? at : QByteArray();
        at = MoveSeriesOn(at, now);
    }
    return QByteArray();
}

QByteArray FinishedOccurrence(const QByteArray& serverCopy, const QByteArray& uid, const Task& done,
                              qint64 sortOrder, CTime now) {
    const Component calendar = Parsed(serverCopy);
    if (!calendar) return QByteArray();
    icalcomponent* master = MasterOf(calendar.get());
    if (!master || !Repeats(master)) return QByteArray();
    const std::vector<Occurrence> open = OpenOccurrences(calendar.get(), master, 1);
    if (open.empty()) return QByteArray();

    const Component out(icalcomponent_new_vcalendar());
    for (icalproperty* p = icalcomponent_get_first_property(calendar.get(), ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(calendar.get(), ICAL_ANY_PROPERTY)) {
        icalcomponent_add_property(out.get(), icalproperty_new_clone(p));
    }
    for (icalcomponent* zone =
             icalcomponent_get_first_component(calendar.get(), ICAL_VTIMEZONE_COMPONENT);
         zone; zone = icalcomponent_get_next_component(calendar.get(), ICAL_VTIMEZONE_COMPONENT)) {
        icalcomponent_add_component(out.get(), icalcomponent_new_clone(zone));
    }
    icalcomponent* todo = icalcomponent_new_clone(master);
    icalcomponent_add_component(out.get(), todo);
    for (icalproperty_kind kind :
         {ICAL_RRULE_PROPERTY, ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY, ICAL_EXRULE_PROPERTY,
          ICAL_RECURRENCEID_PROPERTY, ICAL_UID_PROPERTY, ICAL_CREATED_PROPERTY}) {
        while (icalproperty* p = icalcomponent_get_first_property(todo, kind)) {
            icalcomponent_remove_property(todo, p);
            icalproperty_free(p);
        }
    }
    // Its reminders were for a task still to do.
    while (icalcomponent* alarm = icalcomponent_get_first_component(todo, ICAL_VALARM_COMPONENT)) {
        icalcomponent_remove_component(todo, alarm);
        icalcomponent_free(alarm);
    }
    for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DUE_PROPERTY}) {
        icalproperty* prop = icalcomponent_get_first_property(todo, kind);
        if (!prop) continue;
        icalproperty* moved = WithTime(prop, MovedTo(master, TimeOf(prop, master), open[0]));
        icalcomponent_remove_property(todo, prop);
        icalproperty_free(prop);
        icalcomponent_add_property(todo, moved);
    }
    std::vector<icalproperty*> stale;
    for (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(todo, ICAL_X_PROPERTY)) {
        const char* name = icalproperty_get_x_name(p);
        if (name && qstricmp(name, "X-QUONDA-TIME") == 0) stale.push_back(p);
    }
    for (icalproperty* p : stale) {
        icalcomponent_remove_property(todo, p);
        icalproperty_free(p);
    }
    icalcomponent_add_property(todo, icalproperty_new_uid(uid.constData()));
    icalcomponent_add_property(todo, icalproperty_new_created(UtcNow(now)));
    // The occurrence's own time, to the second, goes with the rest of the task below.
    const QByteArray copy = CalendarText(out.get());
    if (!ReadVTodo(copy, now, nullptr)) return QByteArray();
    return UpdateVTodo(copy, done, kSyncAll, sortOrder, now);
}
