/*
 * Region indexes are mapped to short codes and back, random lowercase names are made, and the
 * opening 80 characters of a web page are fetched as a probe. The probe downloads a capped body,
 * hands it to BodyReader, which picks the encoding from the byte-order mark and decodes one code
 * point per call, and re-encodes each of them through AppendUtf8. Malformed input never stops the
 * decoding: it turns into U+FFFD and reading goes on. The region functions depend on one shared
 * index order and touch no other state.
 */
#include "services/MultiplayerHelper.h"

#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Random.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

// The position in this list is the region index, so an entry added, removed or moved here needs
// the same change in kRegionCodes.
std::vector<std::string> MultiplayerHelper::RegionNames = {
    "Asia",   "Australia",    "Canada, East",  "Europe",      "India",     "Japan",
    "Russia", "Russia, East", "South America", "South Korea", "USA, East", "USA, West"};

namespace
{
// Short codes by region index, beside RegionNames.
constexpr std::array<const char*, 12> kRegionCodes = {"asia", "au",  "cae", "eu", "in", "jp",
                                                      "ru",   "rue", "sa",  "kr", "us", "usw"};

constexpr std::size_t kProbeCharacters = 80;
// Enough bytes for 80 characters in any of the encodings read below, byte-order mark included.
constexpr std::size_t kProbeBytes = 4 + kProbeCharacters * 4;
constexpr char32_t kReplacement = 0xFFFD;

// Expects a code point up to 0x10FFFF that is not a surrogate, which BodyReader guarantees;
// nothing is checked here. U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
    {
        out += static_cast<char>(c);
    }
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Reads the body as a text reader would: one character at a time from `pos`, each malformed
// sequence becoming U+FFFD.
class BodyReader
{
public:
    // Keeps a reference to the body, not a copy, so the string must outlive the reader. Without a
    // mark the body is read as UTF-8 from its first byte.
    explicit BodyReader(const std::string& body) : bytes(body)
    {
        // The UTF-32 little-endian mark begins with the UTF-16 one (FF FE), so it has to be tested
        // first; otherwise such a body would be read as UTF-16.
        if (Starts({0xEF, 0xBB, 0xBF}))
            pos = 3;
        else if (Starts({0xFF, 0xFE, 0x00, 0x00}))
            encoding = Encoding::Utf32Le, pos = 4;
        else if (Starts({0x00, 0x00, 0xFE, 0xFF}))
            encoding = Encoding::Utf32Be, pos = 4;
        else if (Starts({0xFF, 0xFE}))
            encoding = Encoding::Utf16Le, pos = 2;
        else if (Starts({0xFE, 0xFF}))
            encoding = Encoding::Utf16Be, pos = 2;
    }

    bool AtEnd() const { return pos >= bytes.size(); }

    // Call only while AtEnd() is false, since the first byte is read unchecked. Each call consumes
    // at least one byte, so a loop until AtEnd() finishes.
    char32_t Next()
    {
        switch (encoding)
        {
        case Encoding::Utf16Le:
        case Encoding::Utf16Be:
            return NextUtf16();
        case Encoding::Utf32Le:
        case Encoding::Utf32Be:
            return NextUtf32();
        case Encoding::Utf8:
            break;
        }
        return NextUtf8();
    }

private:
    enum class Encoding
    {
        Utf8,
        Utf16Le,
        Utf16Be,
        Utf32Le,
        Utf32Be
    };

    bool Starts(std::initializer_list<int> mark) const
    {
        if (bytes.size() < mark.size())
            return false;
        std::size_t i = 0;
        for (int b : mark)
            if (Byte(i++) != b)
                return false;
        return true;
    }
    // The cast matters where char is signed: 0xEF would otherwise come out negative and match
    // neither the marks nor the lead-byte ranges.
    int Byte(std::size_t i) const { return static_cast<unsigned char>(bytes[i]); }

    char32_t NextUtf8()
    {
        const int lead = Byte(pos++);
        if (lead < 0x80)
            return char32_t(lead);
        int length = 0;
        char32_t c = 0;
        char32_t least = 0;
        // Stray continuation bytes (80 to BF), C0, C1 and anything above F4 cannot start a
        // character and cost one byte each.
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 1, c = char32_t(lead & 0x1F), least = 0x80;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 2, c = char32_t(lead & 0x0F), least = 0x800;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 3, c = char32_t(lead & 0x07), least = 0x10000;
        else
            return kReplacement;
        for (int i = 0; i < length; ++i)
        {
            if (AtEnd() || (Byte(pos) & 0xC0) != 0x80)
                return kReplacement;   // the byte that broke the sequence starts the next character
            c = (c << 6) | char32_t(Byte(pos++) & 0x3F);
        }
        // Rejects overlong forms, surrogates and values past the Unicode range: E0 80 80 decodes
        // to 0, below the 0x800 a three-byte sequence must reach.
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return kReplacement;
        return c;
    }

    // Needs two bytes left at pos; NextUtf16 checks that before both calls.
    char32_t Unit16()
    {
        const bool little = encoding == Encoding::Utf16Le;
        const char32_t a = char32_t(Byte(pos)), b = char32_t(Byte(pos + 1));
        pos += 2;
        return little ? (b << 8 | a) : (a << 8 | b);
    }

    char32_t NextUtf16()
    {
        if (bytes.size() - pos < 2)
        {
            pos = bytes.size();
            return kReplacement;
        }
        const char32_t unit = Unit16();
        if (unit < 0xD800 || unit > 0xDFFF)
            return unit;
        if (unit > 0xDBFF || bytes.size() - pos < 2)
            return kReplacement;
        const std::size_t save = pos;
        const char32_t low = Unit16();
        if (low < 0xDC00 || low > 0xDFFF)
        {
            pos = save;   // a lone high surrogate; the next unit stands on its own
            return kReplacement;
        }
        // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }

    char32_t NextUtf32()
    {
        if (bytes.size() - pos < 4)
        {
            pos = bytes.size();
            return kReplacement;
        }
        char32_t c = 0;
        for (int i = 0; i < 4; ++i)
        {
            const int shift = encoding == Encoding::Utf32Le ? 8 * i : 8 * (3 - i);
            c |= char32_t(Byte(pos + std::size_t(i))) << shift;
        }
        pos += 4;
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return kReplacement;
        return c;
    }

    const std::string& bytes;
    std::size_t pos = 0;
    Encoding encoding = Encoding::Utf8;
};
}   // namespace

// The match is exact and case-sensitive. An unknown or empty code yields 0, the same index as
// "asia", so callers cannot tell the two apart.
int MultiplayerHelper::ConvertCodeToRegion(const std::string& value)
{
    for (std::size_t i = 0; i < kRegionCodes.size(); ++i)
        if (value == kRegionCodes[i])
            return static_cast<int>(i);
    return 0;
}

std::string MultiplayerHelper::ConvertRegionToCode(int value)
{
    if (value < 0 || value >= static_cast<int>(kRegionCodes.size()))
        return {};
    return kRegionCodes[static_cast<std::size_t>(value)];
}

std::string MultiplayerHelper::GenerateRandomName()
{
    // 36 usable characters, then the terminating zero at index 36; the bounds passed to Range must
    // follow any change of length.
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name;
    for (int i = 0; i < 20; ++i)
        name += kAlphabet[TheRandom().Range(0, 36)];
    return name;
}

// An empty result means failure, and only a refused address sets an error; a failed request or
// unaccepted status leaves it at None. Success returns at least 80 bytes, even for an empty body.
std::string MultiplayerHelper::GetHtmlFromUri(const std::string& resource, HtmlProbeError* error)
{
    if (error != nullptr)
        *error = HtmlProbeError::None;

    HttpOptions options;
    options.maxBodyBytes = kProbeBytes;   // one read of 80 characters needs no more
    const HttpResponse response = HttpGet(resource, options);

    if (response.outcome == HttpOutcome::NotAllowed)
    {
        LogWarning("GetHtmlFromUri: \"" + resource + "\" is not an http or https address");
        if (error != nullptr)
            *error = HtmlProbeError::NotWebAddress;
        return {};
    }
    if (response.outcome != HttpOutcome::Response || response.status < 200 || response.status > 298)
        return {};

    std::string result;
    BodyReader reader(response.body);
    std::size_t characters = 0;
    for (; characters < kProbeCharacters && !reader.AtEnd(); ++characters)
        AppendUtf8(result, reader.Next());
    // Pads by characters, not bytes: a body of 5 characters gets 75 zeros, whatever their UTF-8
    // length.
    result.append(kProbeCharacters - characters, '\0');
    return result;
}
