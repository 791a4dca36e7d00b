/*
 * Turns a recorded race into one line of JSON and back, and formats time slips and replay file
 * names as text. SerializeReplay builds the body once and writes it behind the format version and
 * a checksum of the body's text. ParseReplay tests the JSON, the version and the checksum in that
 * order, and only then lets ReadBody check the fields one by one. Floating-point values travel as
 * the hex of their bits, so the value read is exactly the value written. Body and ReadBody mirror
 * each other, so a change to one layout must be made in both.
 */
#include "data/Replay.h"

#include "platform/ContentHash.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

// Fields in the order written, so the file reads top down: version, checksum, then the body.
using json = nlohmann::ordered_json;

namespace
{
// The bits of one value as another type of the same size (std::bit_cast, which the browser
// build's library lacks).
template <class To, class From>
To BitCast(const From& from)
{
    static_assert(sizeof(To) == sizeof(From));
    To to;
    // Copying the bytes is the defined way to look at a float as an integer; reading it through a
    // cast pointer would break the aliasing rules.
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// InputNamed searches this list only, so an input left out of it could be written to a replay but
// not read back.
constexpr RaceInput kAllInputs[] = {RaceInput::GasDown,   RaceInput::GasUp,   RaceInput::ShiftUp,
                                    RaceInput::ShiftDown, RaceInput::Nitro,   RaceInput::Pause,
                                    RaceInput::Resume,    RaceInput::Restart, RaceInput::Exit};

// Goes through RaceInputName for each candidate, so the names exist in one place and writing and
// reading cannot drift apart. An unknown name gives an empty optional, which ReadBody treats as
// damage.
std::optional<RaceInput> InputNamed(std::string_view name)
{
    for (RaceInput i : kAllInputs)
        if (name == RaceInputName(i))
            return i;
    return std::nullopt;
}

std::string Hex32(uint32_t v)
{
    // Eight digits and the terminating zero.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", v);
    return text;
}

// Accepts just the form Hex32 writes: eight lower-case digits, so "3f800000" (1.0f) passes while
// "3F800000" and "3f8" do not. The character test is needed because from_chars alone also takes
// capitals and shorter numbers.
bool ParseHex32(std::string_view text, uint32_t& v)
{
    if (text.size() != 8)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// A text as a JSON string when JSON can carry it unchanged (valid UTF-8), else its bytes in hex:
// a nickname is stored byte for byte and must come back so.
json TextValue(const std::string& text)
{
    // Dumping replaces invalid UTF-8 instead of throwing, so such a text comes back different and
    // fails the comparison below. That round trip decides between the plain string and the hex
    // form.
    const std::string dumped = json(text).dump(-1, ' ', false, json::error_handler_t::replace);
    const json back = json::parse(dumped, nullptr, false);
    if (back.is_string() && back.get_ref<const std::string&>() == text)
        return text;
    std::string hex;
    // The bytes are taken as unsigned because a plain char of 0x80 or more may be negative, and
    // its shift would then index before the digits. Byte 0xe9 becomes "e9".
    for (unsigned char c : text)
        hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
    return json{{"bytes", hex}};
}

// The reverse of TextValue: takes a plain string or an object whose single member is "bytes".
// After a false return the text may hold a part of the decoded bytes, so callers must not use it.
bool ReadText(const json& v, std::string& text)
{
    if (v.is_string())
    {
        text = v.get<std::string>();
        return true;
    }
    if (!v.is_object() || v.size() != 1 || !v.contains("bytes") || !v["bytes"].is_string())
        return false;
    const std::string& hex = v["bytes"].get_ref<const std::string&>();
    // The loop below reads two digits at a time and would run past the end of an odd-length text.
    if (hex.size() % 2)
        return false;
    text.clear();
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        unsigned value = 0;
        const auto [ptr, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        // The end pointer matters as well as the error code: for "4g" from_chars succeeds on the 4
        // and stops at the g.
        if (ec != std::errc() || ptr != hex.data() + i + 2)
            return false;
        text += char(value);
    }
    return true;
}

json Body(const Replay& r)
{
    json store = json::array();
    // Entries are [key, value] pairs rather than members of an object, because a key that is not
    // valid UTF-8 is written as an object itself and could not serve as a member name. An integer
    // stays a JSON number and a text goes through TextValue, which is how ReadBody tells the two
    // apart.
    for (const auto& [key, value] : r.store)
    {
        if (const int* i = std::get_if<int>(&value))
            store.push_back(json::array({TextValue(key), *i}));
        else
            store.push_back(json::array({TextValue(key), TextValue(std::get<std::string>(value))}));
    }
    // Runs of equal steps (every headless frame) are written once with their count.
    json steps = json::array();
    for (size_t i = 0; i < r.steps.size();)
    {
        // Steps are compared by their bits, as 0.0 and -0.0 are equal as floats and would be
        // merged into one run, losing the sign.
        size_t n = 1;
        while (i + n < r.steps.size() &&
               BitCast<uint32_t>(r.steps[i + n]) == BitCast<uint32_t>(r.steps[i]))
            ++n;
        // For example, 600 steps of 1/60 s become the one entry "3c888889*600", and a single step
        // has no suffix.
        std::string run = Hex32(BitCast<uint32_t>(r.steps[i]));
        if (n > 1)
            run += "*" + std::to_string(n);
        steps.push_back(run);
        i += n;
    }
    json inputs = json::array();
    for (const ReplayInput& in : r.inputs)
    {
        json entry = json::array({in.frame, RaceInputName(in.input)});
        // The third element is written for this phase alone; ReadBody leaves the phase at its
        // default when it is absent.
        if (in.phase == InputPhase::RaceLoop)
            entry.push_back("race_loop");
        inputs.push_back(entry);
    }
    return json{{"content", Hex64(r.contentHash)},
                {"scene", TextValue(r.scene)},
                {"seed", r.seed},
                {"random", {{"state", Hex64(r.random.state)}, {"increment", Hex64(r.random.increment)}}},
                {"time_scale", Hex32(BitCast<uint32_t>(r.timeScale))},
                {"accumulator", Hex64(BitCast<uint64_t>(r.accumulator))},
                {"store", store},
                {"result", TextValue(r.result)},
                {"steps", steps},
                {"inputs", inputs}};
}

// The text the checksum is taken over. Writing and checking both come through here, since a
// different indent or escaping would change the hash of an unchanged body.
std::string BodyText(const json& body)
{
    return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The body's fields into the record; false at the first that is missing or malformed.
bool ReadBody(const json& b, Replay& r, std::string& what)
{
    // Looks up a 16-digit field safely for the calls below: presence, then type, then digits. The
    // same order holds throughout this function, because a const JSON object must not be indexed
    // with a missing key and reading a value as the wrong type throws.
    const auto hex64 = [&b](const char* key, uint64_t& v)
    {
        return b.contains(key) && b[key].is_string() && ParseHex64(b[key].get_ref<const std::string&>(), v);
    };
    // The comma expression names the field for the error message and returns false in one
    // statement. The range is tested on 64 bits, before the value is narrowed to 32.
    if (!b.contains("seed") || !b["seed"].is_number_unsigned() || b["seed"].get<uint64_t>() > UINT32_MAX)
        return what = "seed", false;
    r.seed = b["seed"].get<uint32_t>();
    // A missing member becomes a null value, which is no object, so absence and a wrong type are
    // refused by the same test.
    const json& random = b.contains("random") ? b["random"] : json();
    if (!random.is_object() || !random.contains("state") || !random.contains("increment") ||
        !random["state"].is_string() || !random["increment"].is_string() ||
        !ParseHex64(random["state"].get_ref<const std::string&>(), r.random.state) ||
        !ParseHex64(random["increment"].get_ref<const std::string&>(), r.random.increment))
        return what = "random", false;
    if (!hex64("content", r.contentHash))
        return what = "content", false;
    if (!b.contains("scene") || !ReadText(b["scene"], r.scene) || r.scene.empty())
        return what = "scene", false;
    uint32_t bits = 0;
    if (!b.contains("time_scale") || !b["time_scale"].is_string() ||
        !ParseHex32(b["time_scale"].get_ref<const std::string&>(), bits))
        return what = "time_scale", false;
    r.timeScale = BitCast<float>(bits);
    uint64_t accumulator = 0;
    if (!hex64("accumulator", accumulator))
        return what = "accumulator", false;
    r.accumulator = BitCast<double>(accumulator);

    if (!b.contains("store") || !b["store"].is_array())
        return what = "store", false;
    r.store.clear();
    for (const json& entry : b["store"])
    {
        std::string key, text;
        if (!entry.is_array() || entry.size() != 2 || !ReadText(entry[0], key))
            return what = "store", false;
        if (entry[1].is_number_integer() && !entry[1].is_number_float())
        {
            // Read wide so that a number beyond int is refused instead of being cut down to
            // another value.
            const int64_t v = entry[1].get<int64_t>();
            if (v < INT32_MIN || v > INT32_MAX)
                return what = "store", false;
            r.store[key] = int(v);
        }
        else if (ReadText(entry[1], text))
            r.store[key] = text;
        else
            return what = "store", false;
    }

    if (!b.contains("steps") || !b["steps"].is_array())
        return what = "steps", false;
    r.steps.clear();
    for (const json& run : b["steps"])
    {
        if (!run.is_string())
            return what = "steps", false;
        const std::string_view text = run.get_ref<const std::string&>();
        // Without a star the position is npos, and the substr further down then takes the whole
        // text as the step.
        const size_t star = text.find('*');
        size_t count = 1;
        if (star != std::string_view::npos)
        {
            const std::string_view n = text.substr(star + 1);
            const auto [ptr, ec] = std::from_chars(n.data(), n.data() + n.size(), count);
            // A count of 0 or 1 is refused because Body writes a count only for runs of two or
            // more.
            if (ec != std::errc() || ptr != n.data() + n.size() || count < 2)
                return what = "steps", false;
        }
        // The limit is tested before the insert, so a short text with a huge count cannot make the
        // list allocate that much. The subtraction cannot wrap, as this test keeps the list within
        // kMaxReplayFrames from the first run on.
        if (!ParseHex32(text.substr(0, star), bits) || count > kMaxReplayFrames - r.steps.size())
            return what = "steps", false;
        const float step = BitCast<float>(bits);
        // A frame's step is what the frame used: never negative, never more than the cap, a number.
        if (!(step >= 0.0f && step <= 0.25f))
            return what = "steps", false;
        r.steps.insert(r.steps.end(), count, step);
    }

    if (!b.contains("inputs") || !b["inputs"].is_array())
        return what = "inputs", false;
    r.inputs.clear();
    for (const json& entry : b["inputs"])
    {
        if (!entry.is_array() || entry.size() < 2 || entry.size() > 3 || !entry[0].is_number_unsigned() ||
            !entry[1].is_string())
            return what = "inputs", false;
        ReplayInput in;
        in.frame = entry[0].get<size_t>();
        const std::optional<RaceInput> input = InputNamed(entry[1].get_ref<const std::string&>());
        // Frames index the steps, so the steps must have been read before the inputs: with 3
        // steps, frames 0 to 2 are valid. Frames may repeat, for several inputs in one frame, but
        // may not go back.
        if (!input || in.frame >= r.steps.size() || (!r.inputs.empty() && in.frame < r.inputs.back().frame))
            return what = "inputs", false;
        in.input = *input;
        if (entry.size() == 3)
        {
            if (entry[2] != "race_loop")
                return what = "inputs", false;
            in.phase = InputPhase::RaceLoop;
        }
        r.inputs.push_back(in);
    }
    if (!b.contains("result") || !ReadText(b["result"], r.result))
        return what = "result", false;
    return true;
}

// Seventeen significant digits are enough to tell any two doubles apart, so slips that differ in
// the last bit give different text.
void Append(std::string& out, const char* name, double v)
{
    char text[48];
    std::snprintf(text, sizeof text, " %s=%.17g", name, v);
    out += text;
}

// An absent value is written as "=-", which keeps the field in its place and distinct from a
// measured zero.
void Append(std::string& out, const char* name, const std::optional<float>& v)
{
    if (v)
        Append(out, name, double(*v));
    else
        out += std::string(" ") + name + "=-";
}

void AppendCar(std::string& out, const char* name, const CarSlip& car)
{
    out += std::string(" ") + name + (car.finished ? " finished" : " running");
    Append(out, "reaction", car.reaction);
    for (const MarkTime& m : car.marks)
    {
        // The longest text, with three-digit exponents and signs throughout, is 71 characters and
        // fits.
        char text[80];
        std::snprintf(text, sizeof text, " mark(%.9g ft, %.9g m)=%.17g", m.feet, m.metres, m.et);
        out += text;
    }
    Append(out, "et", car.et);
    Append(out, "elapsed", car.elapsed);
    Append(out, "trap660", car.trapKmh660);
    Append(out, "trap1320", car.trapKmh1320);
    Append(out, "trap", double(car.trapKmh));
    out +=
        " top_gear=" + std::to_string(car.topGear) + " perfect_shifts=" + std::to_string(car.perfectShifts);
    Append(out, "nitro_m", car.nitroMetres);
}
}   // namespace

// These names are part of the replay format: once one is changed, InputNamed no longer knows the
// old name and replays holding it are refused. The "?" is reached only by a value outside the
// cases.
const char* RaceInputName(RaceInput input)
{
    switch (input)
    {
    case RaceInput::GasDown:
        return "gas_down";
    case RaceInput::GasUp:
        return "gas_up";
    case RaceInput::ShiftUp:
        return "shift_up";
    case RaceInput::ShiftDown:
        return "shift_down";
    case RaceInput::Nitro:
        return "nitro";
    case RaceInput::Pause:
        return "pause";
    case RaceInput::Resume:
        return "resume";
    case RaceInput::Restart:
        return "restart";
    case RaceInput::Exit:
        return "exit";
    }
    return "?";
}

std::string SerializeReplay(const Replay& replay)
{
    // Built once, so the checksum is taken over the very body that is written. The version and the
    // checksum itself lie outside what it covers.
    const json body = Body(replay);
    const json file = {{"dragstrip_replay", kReplayFormatVersion},
                       {"checksum", Hex64(Fnv1a64(BodyText(body)))},
                       {"body", body}};
    return file.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

// On failure the caller's replay is untouched and error holds a phrase for the player; on success
// error is left as it was. The content hash is only carried over here, not compared with anything.
ReplayProblem ParseReplay(std::string_view text, Replay& replay, std::string& error)
{
    // The last argument turns exceptions off: unreadable text gives a discarded value, tested
    // next.
    const json file = json::parse(text.begin(), text.end(), nullptr, false);
    if (file.is_discarded() || !file.is_object() || !file.contains("dragstrip_replay"))
    {
        // A replay's text that no longer reads as one was cut short or edited.
        if (file.is_discarded() && text.find("\"dragstrip_replay\"") != std::string_view::npos)
        {
            error = "it is damaged (cut short, or edited so that it no longer reads as JSON)";
            return ReplayProblem::Damaged;
        }
        error = text.empty() ? "it is empty, not a replay" : "it is not a replay";
        return ReplayProblem::NotAReplay;
    }
    const json& version = file["dragstrip_replay"];
    // Tested before the checksum and the body, so a replay of another format is reported as such
    // and not as damaged, even if its layout differs.
    if (!version.is_number_integer() || version.get<int64_t>() != kReplayFormatVersion)
    {
        error = "it is a replay of format " + version.dump() + "; this game reads format " +
                std::to_string(kReplayFormatVersion);
        return ReplayProblem::OtherVersion;
    }
    if (!file.contains("checksum") || !file["checksum"].is_string() || !file.contains("body") ||
        !file["body"].is_object())
    {
        error = "it is damaged (its checksum or its body is missing)";
        return ReplayProblem::Damaged;
    }
    uint64_t checksum = 0;
    // The hash is taken over the parsed body written out again, so extra spaces between its
    // elements do no harm, while a changed value or member order does.
    if (!ParseHex64(file["checksum"].get_ref<const std::string&>(), checksum) ||
        checksum != Fnv1a64(BodyText(file["body"])))
    {
        error = "it is damaged (its checksum does not match what it holds)";
        return ReplayProblem::Damaged;
    }
    // Filled apart from the caller's record, because ReadBody stops at the first bad field and
    // leaves the earlier ones set.
    Replay read;
    std::string what;
    if (!ReadBody(file["body"], read, what))
    {
        error = "it is damaged (its \"" + what + "\" is not what a replay holds)";
        return ReplayProblem::Damaged;
    }
    replay = std::move(read);
    return ReplayProblem::None;
}

std::string SlipSummary(const TimeSlip& slip)
{
    std::string out = slip.playerWon ? "player won" : "opponent won";
    Append(out, "finish_m", double(slip.finishMetres));
    // Unlike the missing times of a car, a missing margin in seconds drops its field altogether.
    if (slip.marginSeconds)
        Append(out, "margin_s", *slip.marginSeconds);
    Append(out, "margin_m", double(slip.marginMetres));
    out += ";";
    AppendCar(out, "player", slip.player);
    out += ";";
    AppendCar(out, "opponent", slip.opponent);
    return out;
}

// Builds a file name from the scene name's ASCII letters and digits, at most 32 of them: "Night
// Strip #2" with car 3 gives "best-NightStrip2-car3.replay". A negative car index gives an empty
// name, which callers must be ready for.
std::string BestRunReplayName(std::string_view sceneName, int carIndex)
{
    if (carIndex < 0)
        return "";
    constexpr size_t kMaxNameCharacters = 32;
    std::string strip;
    for (char c : sceneName)
        if (((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) &&
            strip.size() < kMaxNameCharacters)
            strip += c;
    // A name written wholly in other characters leaves nothing over, and the file still needs a
    // middle part.
    if (strip.empty())
        strip = "race";
    return "best-" + strip + "-car" + std::to_string(carIndex) + ".replay";
}
