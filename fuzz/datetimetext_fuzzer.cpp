// Reads arbitrary bytes as the editor's date-time text. Whatever is accepted must lie in the
// window of times the editor allows, and its shown form must read back to the same time.
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "tasks/datetimetext.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A zone without summer time: every local time names one instant.
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CString text(reinterpret_cast<const char*>(data), size);
    const std::optional<CTime> time = ReadDateTimeText(text);
    if (!time) return 0;
    if (time->GetTime() < 0 || time->GetTime() > CTime::kLastShownTime) std::abort();
    const std::optional<CTime> again = ReadDateTimeText(FormatDateTimeText(*time));
    if (!again || *again != *time) std::abort();
    return 0;
}
