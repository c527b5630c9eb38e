/*
 * Formats play positions as zero-padded hours, minutes and seconds, optionally with milliseconds.
 */
#include "coursestudio/MediaTime.h"

std::string PadNumber(std::string_view pattern, long long n)
{
    const std::string text = std::to_string(n);
    if (text.size() > pattern.size())
        return text.substr(text.size() - pattern.size());
    return std::string(pattern.substr(0, pattern.size() - text.size())) + text;
}

std::string FormatMediaTime(long long ms, bool withMillis)
{
    if (ms < 0)
        ms = 0;
    const long long hours = ms / 3600000;
    const long long rest = ms % 3600000;
    // For 3723456 ms: hours 1 and rest 123456, so minutes 2, seconds 3 and milliseconds 456 give
    // "01:02:03:456"; 100 hours would keep only "00".
    std::string text = PadNumber("00", hours) + ":" + PadNumber("00", rest / 60000) + ":" +
                       PadNumber("00", rest % 60000 / 1000);
    if (withMillis)
        text += ":" + PadNumber("000", rest % 1000);
    return text;
}
