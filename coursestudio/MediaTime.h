#pragma once
// The play position texts of the video preview: hh:mm:ss or hh:mm:ss:fff.

#include <cstdint>
#include <string>
#include <string_view>

// n in decimal, padded on the left from the pattern ("00", "000") to its length; a wider number
// keeps only its last digits.
std::string PadNumber(std::string_view pattern, long long n);
// The time of ms milliseconds; a negative time shows as 0 (a player may report one before play).
std::string FormatMediaTime(long long ms, bool withMillis);
