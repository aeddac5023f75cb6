#include "framework/ctime.h"

#include "framework/hooks.h"
#include "framework/localzone.h"

CTime CTime::GetCurrentTime() {
    return CTime(FrameworkHooks().now());
}

LocalTimeFields CTime::GetLocalFields() const {
    LocalTimeFields fields;
    if (m_time < 0 || m_time > kLastShownTime) return fields;
    const std::optional<LocalBreakdown> local = BreakDownLocal(m_time);
    return local ? local->fields : fields;
}
