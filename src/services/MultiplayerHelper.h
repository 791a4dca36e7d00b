#pragma once
// Small stateless services of the online mode, which this game keeps dormant: the server
// regions with their display names and short codes, the online mode's event codes, random
// names and a connectivity probe that fetches the start of a web page.

#include <string>
#include <vector>

enum class NetworkEventCodes : int
{
    SendTime = 0,
    IsFinished = 1,
    SendAnswer = 2
};

// Why GetHtmlFromUri refused an address (the one failure it reports to its caller).
enum class HtmlProbeError
{
    None,
    NotWebAddress   // missing, unparsable, or not an http or https address: nothing was sent
};

class MultiplayerHelper
{
public:
    MultiplayerHelper() = delete;

    // Display names by region index. Public and modifiable; nothing in the game changes it.
    static std::vector<std::string> RegionNames;

    // Region index of a short code ("usw" -> 11); exact and case-sensitive, anything else 0.
    static int ConvertCodeToRegion(const std::string& value);
    // Short code of a region index (7 -> "rue"); "" outside 0..11.
    static std::string ConvertRegionToCode(int value);
    // Twenty characters drawn from a-z and 0-9 with the game's seeded random source.
    static std::string GenerateRandomName();

    // The first 80 characters of the page at `resource`, padded with zero characters when the
    // page is shorter, or "" when the status is outside 200..298 or anything goes wrong on the
    // way (no network, unknown host, time-out, a failed read). Blocks the calling thread for at
    // most the HTTP client's time-out.
    //
    // A character is one Unicode character, returned as UTF-8, so the text has 80 characters
    // but may have more than 80 bytes. The body is read as UTF-8 unless it starts with the
    // byte-order mark of UTF-16 or UTF-32; a byte-order mark is not part of the text.
    //
    // An address that is not an http or https address is the caller's mistake and is told
    // apart: the result is "" and *error (when given) is NotWebAddress; a warning is logged.
    static std::string GetHtmlFromUri(const std::string& resource, HtmlProbeError* error = nullptr);
};
