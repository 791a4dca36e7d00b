/*
 * Turns JSON text into object trees, scenes and plain records, and gathers every mistake it can
 * find as ContentErrors instead of stopping at the first. Text is first scanned for syntax and
 * nesting, then parsed, then walked by TreeBuilder, which creates objects and components, and by
 * JsonFieldReader, which feeds JSON values to a component's Fields(). Trees are built twice: once
 * as throwaway objects to find errors, and again for real when the check passes. The component
 * kind table is shared by the whole process and fills itself on first use. At the end,
 * RangeCollector walks the same Fields() lists without any JSON to list the ranges they state.
 */
#include "platform/Content.h"

#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/FileRead.h"
#include "platform/GridLayout.h"
#include "platform/Log.h"
#include "platform/MathUtil.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/RichText.h"
#include "platform/UI.h"
#include "platform/UIShape.h"
#include "platform/WorldSpaceCanvas.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

#ifndef DRAGSTRIP_SOURCE_ASSETS_DIR
// Fallback when the build defines no directory. The path is relative, so it then depends on the
// directory the program is started from.
#define DRAGSTRIP_SOURCE_ASSETS_DIR "assets"
#endif

using nlohmann::json;
namespace fs = std::filesystem;

// ---------------------------------------------------------------- errors

std::string FormatContentError(const ContentError& error)
{
    // Empty parts are skipped with their colon: file "a.json", no entry and field "objects" give
    // "a.json: objects: " and then the message.
    std::string out;
    for (const std::string* part : {&error.file, &error.entry, &error.field})
        if (!part->empty())
            out += *part + ": ";
    return out + error.message;
}

std::string FormatContentErrors(const ContentErrors& errors)
{
    std::string out;
    for (const ContentError& e : errors)
        out += FormatContentError(e) + "\n";
    return out;
}

void LogContentErrors(const ContentErrors& errors)
{
    for (const ContentError& e : errors)
        LogError(FormatContentError(e));
}

namespace
{
// A garbage file can hold thousands of mistakes; the first ones are enough to fix it.
constexpr size_t kMaxErrors = 100;

// Collects the errors of one load, all in one file.
class Reporter
{
public:
    // Errors go straight into the caller's list, which may already hold some. Failed() looks at
    // this reporter's own count, so older entries in the list do not make a new load fail.
    Reporter(std::string file, ContentErrors& out) : file(std::move(file)), out(out) {}

    void Add(const std::string& entry, const std::string& field, const std::string& message)
    {
        // Counting goes on past the cap while the list stops growing: errors 1 to 100 are stored,
        // number 101 adds the closing line, and later ones only raise the count.
        ++count;
        if (count <= kMaxErrors)
            out.push_back({file, entry, field, message});
        else if (count == kMaxErrors + 1)
            out.push_back({file, "", "", "too many errors; the rest are left out"});
    }
    bool Failed() const { return count > 0; }
    const std::string& File() const { return file; }

private:
    std::string file;
    ContentErrors& out;
    size_t count = 0;
};

// A short description of a value for "found ..." in messages; containers are named, not printed,
// so a huge or deeply nested value costs nothing.
std::string Describe(const json& j)
{
    switch (j.type())
    {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return j.get<bool>() ? "true" : "false";
    case json::value_t::string:
    {
        // The cut is at 40 bytes, which can fall inside a multi-byte character. Quote() replaces
        // broken UTF-8 rather than throwing, so the message can still be made.
        const std::string& s = j.get_ref<const std::string&>();
        return s.size() > 40 ? Quote(s.substr(0, 40) + "...") : Quote(s);
    }
    case json::value_t::array:
        return "an array";
    case json::value_t::object:
        return "an object";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
        return j.dump();
    default:
        return "an unreadable value";
    }
}

std::string Expected(const std::string& what, const json& found)
{
    return "expected " + what + ", found " + Describe(found);
}

std::string Join(const std::string& path, const std::string& name)
{
    // Join("Light", "color") gives "Light.color"; at the top level, where the path is empty, the
    // name stands alone without a dot.
    return path.empty() ? name : path + "." + name;
}

// A number as the guide and the messages write it: whole numbers without a fraction, and no
// exponent below ten billion.
std::string RangeNumber(double value)
{
    char text[32];
    // Ten significant digits: 10000 prints as "10000" and 0.5 as "0.5". The longest result, with
    // sign, point and exponent, stays well below 32 characters.
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// A value read from `found` against its field's range; false with the message when outside.
bool CheckRange(const json& found, double value, const Range& range, const char* what, std::string& error)
{
    if (range.Contains(value))
        return true;
    // A range may carry its own rule text, which then explains the refusal in place of the general
    // "expected ... from ... to ..." wording. Both forms show the value as the file wrote it,
    // taken from `found` and not from the converted number.
    if (range.rule)
        error = Describe(found) + "; " + range.rule + " (" + DescribeRange(range) + ")";
    else
        error =
            std::string("expected ") + what + " from " + DescribeRange(range) + ", found " + Describe(found);
    return false;
}

bool CheckRange(const json& found, int value, const Range& range, std::string& error)
{
    return CheckRange(found, value, range, "a whole number", error);
}

bool CheckRange(const json& found, float value, const Range& range, std::string& error)
{
    return CheckRange(found, value, range, "a number", error);
}

// A vector was read from an array of its numbers; the message names the one outside.
template<int N>
bool CheckRange(const json& found, const glm::vec<N, float>& value, const Range& range, std::string& error)
{
    // Indexing `found` relies on the vector having been read first, which proves it is an array of
    // N numbers. The first number outside ends the check, so one vector gives one error.
    for (int i = 0; i < N; ++i)
        if (!CheckRange(found[size_t(i)], value[i], range, "numbers", error))
            return false;
    return true;
}

// ---------------------------------------------------------------- values

bool ReadInt(const json& j, int& out, std::string& error)
{
    // The parser stores whole numbers without a minus sign as unsigned, and is_number_integer() is
    // true for those as well. The unsigned case therefore has to come first: a value above the
    // 64-bit signed maximum would wrap if it were read as int64.
    if (j.is_number_unsigned())
    {
        const auto u = j.get<std::uint64_t>();
        if (u > std::uint64_t(INT_MAX))
        {
            error = "integer out of range, found " + Describe(j);
            return false;
        }
        out = int(u);
        return true;
    }
    if (j.is_number_integer())
    {
        const auto i = j.get<std::int64_t>();
        if (i < INT_MIN || i > INT_MAX)
        {
            error = "integer out of range, found " + Describe(j);
            return false;
        }
        out = int(i);
        return true;
    }
    if (j.is_number_float())
    {
        // 3.0 is an integer written loosely; 2.5 is not one.
        const double d = j.get<double>();
        // Infinity equals its own truncation and is then refused by the bounds below; a NaN equals
        // nothing and ends in the "expected an integer" message. The bounds are tested before the
        // cast because converting a double outside int's range is undefined.
        if (std::trunc(d) == d)
        {
            if (d < double(INT_MIN) || d > double(INT_MAX))
            {
                error = "integer out of range, found " + Describe(j);
                return false;
            }
            out = int(d);
            return true;
        }
    }
    error = Expected("an integer", j);
    return false;
}

bool ReadFloat(const json& j, float& out, std::string& error)
{
    if (!j.is_number())
    {
        error = Expected("a number", j);
        return false;
    }
    const double d = j.get<double>();
    // Written as a negated comparison so that NaN is refused too. The test must precede the cast,
    // since a double beyond FLT_MAX has no defined conversion to float.
    if (!(std::fabs(d) <= double(FLT_MAX)))
    {
        error = "number out of range for a float, found " + Describe(j);
        return false;
    }
    out = float(d);
    return true;
}

// n numbers in an array of exactly n.
bool ReadFloats(const json& j, float* out, size_t n, const char* shape, std::string& error)
{
    // The length must match exactly; extra numbers are an error, not ignored. When a later element
    // fails, earlier ones have already been written to `out`, so callers pass a local array and
    // copy it after success.
    if (!j.is_array() || j.size() != n)
    {
        error = Expected(shape, j);
        return false;
    }
    for (size_t i = 0; i < n; ++i)
    {
        if (!j[i].is_number())
        {
            error = Expected(std::string(shape) + " of numbers", j[i]);
            return false;
        }
        if (!ReadFloat(j[i], out[i], error))
            return false;
    }
    return true;
}

bool ReadVec2(const json& j, glm::vec2& out, std::string& error)
{
    float v[2];
    if (!ReadFloats(j, v, 2, "[x, y]", error))
        return false;
    out = {v[0], v[1]};
    return true;
}

bool ReadVec3(const json& j, glm::vec3& out, std::string& error)
{
    float v[3];
    if (!ReadFloats(j, v, 3, "[x, y, z]", error))
        return false;
    out = {v[0], v[1], v[2]};
    return true;
}

bool ReadQuat(const json& j, glm::quat& out, std::string& error)
{
    const char* shape = "[x, y, z, w] or {\"euler\": [x, y, z]}";
    // The object form must hold the one key "euler", in degrees. A second key beside it is
    // refused, because the field reader does not look inside this object for unknown names.
    if (j.is_object())
    {
        const auto euler = j.find("euler");
        if (j.size() != 1 || euler == j.end())
        {
            error = Expected(shape, j);
            return false;
        }
        glm::vec3 degrees;
        // The angles are range-checked as degrees before the conversion. The prefix added below
        // tells the reader that the message is about the inner array and not the whole field.
        if (!ReadVec3(*euler, degrees, error) || !CheckRange(*euler, degrees, kEulerRange, error))
        {
            error = "euler: " + error;
            return false;
        }
        out = QuatFromEuler(degrees);
        return true;
    }
    if (!j.is_array() || j.size() != 4)
    {
        error = Expected(shape, j);
        return false;
    }
    float v[4];
    if (!ReadFloats(j, v, 4, "[x, y, z, w]", error))
        return false;
    // The file writes w last while the glm constructor takes it first, hence v[3] in front. [0, 0,
    // 0, 2] becomes w = 2 with length 2, and is stored as the identity after the division.
    const glm::quat q(v[3], v[0], v[1], v[2]);
    const float length = glm::length(q);
    // Near-zero length would make the division meaningless. The negated comparison also stops NaN,
    // and isfinite() stops components so large that their squares overflow to infinity.
    if (!(length > 1e-6f) || !std::isfinite(length))
    {
        error = "a rotation needs a quaternion of non-zero length";
        return false;
    }
    out = q / length;
    return true;
}

// Reads with `read`, then holds the value to its range; `out` changes only when both pass.
template<class T>
bool ReadInRange(const json& j, T& out, bool (*read)(const json&, T&, std::string&), const Range& range,
                 std::string& error)
{
    // Both the read and the check work on a copy, so a vector whose third number is bad does not
    // leave the first two in `out`. The type T picks the matching CheckRange overload.
    T parsed = out;
    if (!read(j, parsed, error) || !CheckRange(j, parsed, range, error))
        return false;
    out = parsed;
    return true;
}

bool ReadColor(const json& j, Color& out, std::string& error)
{
    const char* shape = "[r, g, b, a] from 0 to 1 or \"#RRGGBBAA\"";
    if (j.is_string())
    {
        const std::string& s = j.get_ref<const std::string&>();
        // The same "#RRGGBB(AA)" reading as the labels' colour tags; names are for tags only.
        if (!s.empty() && s[0] == '#' && ParseRichTextColor(s, out))
            return true;
        error = Expected(shape, j);
        return false;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
    {
        error = Expected(shape, j);
        return false;
    }
    // Alpha starts at 1, so [1, 0, 0] is opaque red. The read below fills as many channels as the
    // file gives and leaves the default in place for three.
    float channel[4] = {0, 0, 0, 1};
    if (!ReadFloats(j, channel, j.size(), j.size() == 3 ? "[r, g, b]" : "[r, g, b, a]", error))
        return false;
    for (size_t i = 0; i < j.size(); ++i)
        if (channel[i] < 0.0f || channel[i] > 1.0f)
        {
            // Catches colours written as 0..255.
            error = "colour channels go from 0 to 1, found " + Describe(j[i]);
            return false;
        }
    out = {channel[0], channel[1], channel[2], channel[3]};
    return true;
}

// ---------------------------------------------------------------- component kinds

using MakeFn = std::unique_ptr<Component> (*)();

// A static inside a function is built at the first call, so registrations made during static
// initialisation in other source files find a constructed table whatever the order.
std::map<std::string, MakeFn>& KindTable()
{
    static std::map<std::string, MakeFn> table;
    return table;
}

// T must supply kKindName and a default constructor. The unary plus turns the captureless lambda
// into a plain function pointer, the type the table stores.
template<class T>
void PutEngineKind(std::map<std::string, MakeFn>& table)
{
    // An engine kind never replaces a maker registered under its name before.
    table.try_emplace(
        T::kKindName, +[]() -> std::unique_ptr<Component> { return std::make_unique<T>(); });
}

void AddEngineKinds(std::map<std::string, MakeFn>& table)
{
    PutEngineKind<Camera>(table);
    PutEngineKind<MeshRenderer>(table);
    PutEngineKind<Light>(table);
    PutEngineKind<AudioSource>(table);
    PutEngineKind<RectTransform>(table);
    PutEngineKind<Image>(table);
    PutEngineKind<RawImage>(table);
    PutEngineKind<Text>(table);
    PutEngineKind<Shape>(table);
    PutEngineKind<Button>(table);
    PutEngineKind<InputField>(table);
    PutEngineKind<Dropdown>(table);
    PutEngineKind<Slider>(table);
    PutEngineKind<EventTrigger>(table);
    PutEngineKind<WorldSpaceCanvas>(table);
    PutEngineKind<GridLayout>(table);
}

// The engine kinds are there from the first use, so no start-up order can leave them out.
std::map<std::string, MakeFn>& Kinds()
{
    // The initialiser runs once, and the language makes concurrent first calls wait for it. It has
    // to use KindTable() directly: calling Kinds() here would re-enter the static while it is
    // still being initialised.
    static const bool seeded = (AddEngineKinds(KindTable()), true);
    (void)seeded;
    return KindTable();
}

// Names the registered kinds a component field takes, for its error message.
std::string KindsAccepted(bool (*accepts)(const Component*))
{
    // `accepts` can only judge a live component, so a sample of each registered kind is made,
    // tested and thrown away. This happens on the error path, when a referenced object lacks a
    // fitting component.
    std::vector<std::string> names;
    for (const auto& [name, make] : Kinds())
        if (std::unique_ptr<Component> sample = make(); sample && accepts(sample.get()))
            names.push_back(name);
    if (names.empty())
        return "component of the field's kind";
    std::string out = names[0];
    // The last name is joined with "or", the earlier ones with commas: {"Button", "Image", "Text"}
    // reads "Button, Image or Text", and a single name stands alone.
    for (size_t i = 1; i < names.size(); ++i)
        out += (i + 1 == names.size() ? " or " : ", ") + names[i];
    return out;
}
}   // namespace

void RegisterComponentKind(const char* kindName, std::unique_ptr<Component> (*make)())
{
    // Assignment lets a later registration replace an earlier one, engine kinds included, since
    // Kinds() has seeded those before the name is looked up. A null name or maker is ignored.
    if (kindName && make)
        Kinds()[kindName] = make;
}

void RegisterEngineKinds()
{
    // Kinds() seeds the table before this call adds to it, and names already present are kept.
    // Calling this repeatedly changes nothing and does not undo a replacement made by
    // RegisterComponentKind().
    AddEngineKinds(Kinds());
}

bool IsComponentKindRegistered(const std::string& kindName)
{
    return Kinds().count(kindName) != 0;
}

std::vector<std::string> ComponentKindNames()
{
    // The table is a sorted map, so the names come out in byte order and not in the order of
    // registration.
    std::vector<std::string> names;
    for (const auto& entry : Kinds())
        names.push_back(entry.first);
    return names;
}

std::unique_ptr<Component> MakeComponent(const std::string& kindName)
{
    const auto it = Kinds().find(kindName);
    // An unknown name gives null without a log line; BuildComponent turns that into an error with
    // the place in the file.
    return it == Kinds().end() ? nullptr : it->second();
}

// ---------------------------------------------------------------- files

std::string AssetsDir()
{
    // The places are tried in order: the environment variable if set and not empty, the installed
    // share directory, then the source assets. The variable is taken as it is, without testing
    // that the directory exists. Nothing is cached, so a changed variable takes effect at the next
    // call.
    if (const char* env = std::getenv("DRAGSTRIP_ASSETS"); env && *env)
        return env;
    if (char* base = SDL_GetBasePath())
    {
        // The installed directory is found from the executable's own place: a base of "/usr/bin/"
        // gives "/usr/share/dragstrip". The ".." is resolved on the text alone, without touching
        // the disk.
        const fs::path installed = (fs::path(base) / ".." / "share" / "dragstrip").lexically_normal();
        // SDL hands over ownership of this string, so it must be released with SDL_free. The path
        // above has already copied it.
        SDL_free(base);
        // With an error code, is_directory() reports a missing or unreadable directory as false
        // instead of throwing, and the search falls through to the source assets.
        std::error_code ec;
        if (fs::is_directory(installed, ec))
            return installed.string();
    }
    return DRAGSTRIP_SOURCE_ASSETS_DIR;
}

std::string AssetPath(const std::string& relative)
{
    // Absolute paths skip the assets directory, which lets a caller load a file from anywhere by
    // its full path.
    if (fs::path(relative).is_absolute())
        return relative;
    return (fs::path(AssetsDir()) / relative).string();
}

namespace
{
// Reads the text once before the document is built, without building anything: it finds where a
// syntax error is, and stops at the first array or object nested past the limit. The parser itself
// keeps no recursion, but copying, comparing and printing a document do, so a deep one must never
// be built at all.
struct ShapeChecker : nlohmann::json_sax<json>
{
    std::string message;
    int depth = 0;
    bool tooDeep = false;

    bool Open()
    {
        // Returning false makes the parser stop at once, so the rest of an overly deep text is not
        // read. An array or object at exactly the limit passes; the one inside it is refused.
        if (++depth <= kMaxContentNesting)
            return true;
        tooDeep = true;
        message = "arrays and objects nest more than " + std::to_string(kMaxContentNesting) +
                  " levels deep; a content file nests at most " + std::to_string(kMaxContentNesting);
        return false;
    }
    bool Close()
    {
        --depth;
        return true;
    }

    // Plain values have no effect on the depth, so these callbacks just let the scan go on.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return Open(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(); }
    bool end_array() override { return Close(); }
    // Called by the parser at the first mistake; returning false ends the scan with `message` set,
    // so a file reports one syntax error at a time.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override
    {
        // what() reads "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ...".
        const std::string what = ex.what();
        const std::string marker = "parse error ";
        const size_t at = what.find(marker);
        message =
            "invalid JSON " + (at == std::string::npos ? "at byte " + std::to_string(position) + ": " + what
                                                       : what.substr(at + marker.size()));
        return false;
    }
};
}   // namespace

bool WithinContentNesting(const std::string& text, std::string& error)
{
    ShapeChecker checker;
    // The parse result is ignored here because this function answers one question, the depth. Text
    // with a syntax error counts as within the limit, and `error` is left as it was.
    json::sax_parse(text, &checker);
    if (checker.tooDeep)
        error = checker.message;
    return !checker.tooDeep;
}

bool ParseContent(const std::string& text, const std::string& file, json& out, ContentErrors& errors)
{
    // Two passes over the same text: the checker finds the place of an error and the depth, and
    // only text it accepts is built into a document. Building first would create the deep document
    // that the check is there to prevent.
    ShapeChecker checker;
    if (json::sax_parse(text, &checker))
    {
        // With exceptions off, a failure gives a discarded value, which is tested next.
        out = json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (!out.is_discarded())
            return true;
    }
    // This goes into the list directly and does not pass through a Reporter, so the callers'
    // Failed() does not see it. They must act on the false result.
    errors.push_back(
        {file, "", "", checker.message.empty() ? std::string("invalid JSON text") : checker.message});
    // Callers are left with a plain null and not with a discarded or half-built document.
    out = nullptr;
    return false;
}

namespace
{
// The text of a content file, or false with the reason in errors.
bool ReadContentText(const std::string& file, std::string& text, ContentErrors& errors)
{
    // The error is filed under the name the caller gave, while its message shows the resolved
    // path, so a wrong assets directory can be recognised.
    const std::string path = AssetPath(file);
    std::string problem;
    // The size limit is handed to the reader. Failing to open has its own short message; other
    // failures add the reader's explanation.
    switch (ReadRegularFile(path, kMaxContentFileBytes, text, problem))
    {
    case FileReadStatus::Read:
        return true;
    case FileReadStatus::CannotOpen:
        errors.push_back({file, "", "", "cannot read the file " + path});
        return false;
    default:
        errors.push_back({file, "", "", "cannot read the file " + path + ": " + problem});
        return false;
    }
}
}   // namespace

bool ReadContentFile(const std::string& file, json& out, ContentErrors& errors)
{
    std::string text;
    // The second step runs only on text that was read, so a missing file gives one error and not a
    // syntax error for empty text as well. When the read fails, `out` is left untouched.
    return ReadContentText(file, text, errors) && ParseContent(text, file, out, errors);
}

// ---------------------------------------------------------------- the field reader

namespace
{
using PendingComponents = std::unordered_map<const GameObject*, std::vector<Component*>>;

// What reference strings may name while one record or component is read.
struct ReferenceScope
{
    // The prefix of a reference picks one of these as the starting point. A prefix whose source is
    // null is refused with a message that says where it may be used; "@" needs none of them, as
    // templates are found through the resources.
    GameObject* treeRoot = nullptr;                         // "#path"; null for plain records
    const std::vector<GameObject*>* sceneRoots = nullptr;   // "scene:Root/path"; scene files only
    const World* world = nullptr;
    const PendingComponents* pending = nullptr;   // components not yet attached to their objects

    static void SplitFirst(const std::string& text, std::string& head, std::string& rest)
    {
        // "Garage/Car/Wheel" splits into "Garage" and "Car/Wheel". Without a slash the whole text
        // is the head and the rest is empty, which later means the base object itself.
        const size_t slash = text.find('/');
        head = text.substr(0, slash);
        rest = slash == std::string::npos ? "" : text.substr(slash + 1);
    }

    // First finds the base object from the prefix, then follows the remaining path below it. On
    // false, `error` is filled and `out` is either untouched or null.
    bool Resolve(const std::string& ref, GameObject*& out, std::string& error) const
    {
        std::string head, path;
        GameObject* base = nullptr;
        if (ref.starts_with("#"))
        {
            if (!treeRoot)
            {
                error = "a \"#\" reference needs an object tree; here only templates can be named "
                        "(\"@Name/path\")";
                return false;
            }
            // "#" alone leaves an empty path and so names the root of the tree the component
            // belongs to.
            base = treeRoot;
            path = ref.substr(1);
        }
        else if (ref.starts_with("@"))
        {
            SplitFirst(ref.substr(1), head, path);
            base = TheResources().FindTemplate(head);
            if (!base)
            {
                error = "no template named " + Quote(head);
                return false;
            }
        }
        else if (ref.starts_with("scene:"))
        {
            if (!sceneRoots)
            {
                error = "\"scene:\" references are allowed in scene files only";
                return false;
            }
            SplitFirst(ref.substr(6), head, path);
            // Roots from the file come first, so they win over an object of the same name already
            // in the world. Entries can be null where a root was refused; they stay in the list
            // and are skipped here.
            for (GameObject* root : *sceneRoots)
                if (root && root->name == head)
                {
                    base = root;
                    break;
                }
            // Only living objects without a parent count as scene roots here, so a child or an
            // object marked destroyed is not picked up by its name.
            if (!base && world)   // objects the scene's code made before loading the file
                for (GameObject* o : world->Objects())
                    if (!o->Parent() && !o->IsDestroyed() && o->name == head)
                    {
                        base = o;
                        break;
                    }
            if (!base)
            {
                error = "no scene object named " + Quote(head);
                return false;
            }
        }
        else
        {
            error = Expected("a reference (\"#path\", \"@Template/path\" or \"scene:Root/path\") or null",
                             json(ref));
            return false;
        }
        // An empty path means the base; otherwise the search goes down from it, and null means
        // that some step of the path was not found.
        out = path.empty() ? base : base->FindDescendant(path);
        if (!out)
        {
            error = "no object at " + Quote(ref);
            return false;
        }
        return true;
    }

    std::vector<Component*> ComponentsOf(const GameObject& object) const
    {
        // While a file is being read, its components still sit with the TreeBuilder and not on
        // their objects, so they are looked up there first. Objects without an entry, such as
        // those of finished templates, are asked for their attached components.
        if (pending)
            if (const auto it = pending->find(&object); it != pending->end())
                return it->second;
        std::vector<Component*> out;
        for (const auto& c : object.Components())
            out.push_back(c.get());
        return out;
    }
};

// Applies one JSON object to a Fields() list. Each nested record or list is a frame; a field
// takes its value from the innermost frame, by name in a record or by index in a list.
class JsonFieldReader final : public FieldVisitor
{
public:
    // The reader keeps pointers and references to the object, the reporter and the scope, so all
    // three must outlive it. Keys in `handledKeys` were dealt with elsewhere and are marked as
    // used, or Finish() would call them unknown.
    JsonFieldReader(const json& object, std::string entry, std::string prefix, Reporter& report,
                    const ReferenceScope& scope, std::initializer_list<const char*> handledKeys = {})
        : entry(std::move(entry)), report(report), scope(scope)
    {
        frames.emplace_back(&object, std::move(prefix));
        for (const char* key : handledKeys)
            frames.back().used.insert(key);
    }

    // Reports the keys of the outermost object that no field took.
    void Finish() { ReportUnused(frames.front()); }

    using FieldVisitor::Field;

    // The overloads pair a field type with its parser and share one path through Read(). A field
    // the file leaves out keeps the value it had, which is how defaults survive loading.
    void Field(const char* name, int& value) override { Read(name, value, ReadInt); }
    void Field(const char* name, float& value) override { Read(name, value, ReadFloat); }
    void Field(const char* name, glm::vec2& value) override { Read(name, value, ReadVec2); }
    void Field(const char* name, glm::vec3& value) override { Read(name, value, ReadVec3); }
    void Field(const char* name, glm::quat& value) override { Read(name, value, ReadQuat); }
    void Field(const char* name, Color& value) override { Read(name, value, ReadColor); }
    // The ranged overloads differ in one point: a value that parses but lies outside its range is
    // also reported and dropped.
    void Field(const char* name, int& value, Range range) override { Read(name, value, ReadInt, range); }
    void Field(const char* name, float& value, Range range) override { Read(name, value, ReadFloat, range); }
    void Field(const char* name, glm::vec2& value, Range range) override
    {
        Read(name, value, ReadVec2, range);
    }
    void Field(const char* name, glm::vec3& value, Range range) override
    {
        Read(name, value, ReadVec3, range);
    }

    void Field(const char* name, bool& value) override
    {
        // Numbers are not taken as booleans: 1 or 0 is reported, and the field keeps its value.
        if (const json* j = Take(name))
        {
            if (j->is_boolean())
                value = j->get<bool>();
            else
                Fail(Expected("true or false", *j));
        }
    }

    void Field(const char* name, std::string& value) override
    {
        if (const json* j = Take(name))
        {
            if (j->is_string())
                value = j->get<std::string>();
            else
                Fail(Expected("a string", *j));
        }
    }

    void Field(const char* name, Texture*& value) override
    {
        ReadResource(name, value, "texture", "a texture");
    }
    void Field(const char* name, AudioClip*& value) override
    {
        ReadResource(name, value, "audio clip", "an audio clip");
    }
    void Field(const char* name, Material*& value) override
    {
        ReadResource(name, value, "material", "a material");
    }
    void Field(const char* name, Mesh*& value) override { ReadResource(name, value, "mesh", "a mesh"); }

    void Field(const char* name, GameObject*& value) override
    {
        // Leaving the field out keeps the current object, while an explicit null clears it. A
        // reference that cannot be resolved is reported and changes nothing.
        const json* j = Take(name);
        GameObject* object = nullptr;
        if (j && ReadReference(*j, object))
            value = object;
    }

    // A reference names an object and not a component, so the component is searched for on that
    // object. When several fit, the first one in the object's order is taken.
    void ComponentField(const char* name, Component*& value, bool (*accepts)(const Component*)) override
    {
        const json* j = Take(name);
        GameObject* object = nullptr;
        if (!j || !ReadReference(*j, object))
            return;
        // ReadReference() succeeds with no object only for a JSON null, so this clears the field
        // on request. It also means the value is a string by the time the message below reads it
        // as one.
        if (!object)
        {
            value = nullptr;
            return;
        }
        for (Component* c : scope.ComponentsOf(*object))
            if (accepts(c))
            {
                value = c;
                return;
            }
        Fail(Quote(j->get<std::string>()) + " has no " + KindsAccepted(accepts));
    }

    bool BeginRecord(const char* name) override
    {
        // A frame is pushed only when true is returned, so EndRecord() must be called after a true
        // result and not after a false one. Take() has just set `here` to the record's path, which
        // the new frame keeps as its own.
        const json* j = Take(name);
        if (!j)
            return false;
        if (!j->is_object())
        {
            Fail(Expected("an object", *j));
            return false;
        }
        frames.emplace_back(j, here);
        return true;
    }

    void EndRecord() override
    {
        // Unknown keys must be reported before the frame goes, because the frame holds the record
        // of which names were used.
        ReportUnused(frames.back());
        frames.pop_back();
    }

    bool BeginList(const char* name, size_t& count) override
    {
        const json* j = Take(name);
        if (!j)
            return false;
        if (!j->is_array())
        {
            Fail(Expected("an array", *j));
            return false;
        }
        // Checked before the length is passed back through `count`, so an oversized list does not
        // make the caller prepare room for its elements.
        if (j->size() > kMaxContentListLength)
        {
            Fail(ListTooLong(j->size()));
            return false;
        }
        frames.emplace_back(j, here, true);
        // The visitor learns the file's length and may size its container to it; a fixed-size
        // array visits its own number of elements instead, which EndList() then notices.
        count = j->size();
        return true;
    }

    void EndList() override
    {
        const Frame& list = frames.back();
        // A fixed-size array keeps its length whatever the file says.
        if (list.visited != list.value->size())
            report.Add(entry, list.path,
                       "expected " + std::to_string(list.visited) + " elements, found " +
                           std::to_string(list.value->size()));
        frames.pop_back();
    }

    void BeginElement(size_t index) override
    {
        Frame& list = frames.back();
        list.element = index;
        list.inElement = true;
        // Counts visits rather than trusting the index, because EndList() compares this with the
        // length of the list in the file.
        ++list.visited;
    }

    void EndElement() override { frames.back().inElement = false; }

private:
    // One level of nesting. `value` points into the document, which must stay alive and unchanged
    // while reading. `element`, `inElement` and `visited` serve lists, and `used` serves records.
    struct Frame
    {
        Frame(const json* value, std::string path, bool isList = false)
            : value(value), path(std::move(path)), isList(isList)
        {
        }
        const json* value;
        std::string path;
        bool isList = false;
        size_t element = 0;
        bool inElement = false;
        size_t visited = 0;
        std::set<std::string> used;
    };

    // The JSON value of a field, or null when the file leaves the field out. Sets `here`.
    const json* Take(const char* name)
    {
        Frame& f = frames.back();
        if (f.isList)
        {
            // Outside an element, or past the end of the file's list, a field finds nothing and
            // keeps its value. The field's name plays no part inside a list.
            if (!f.inElement || f.element >= f.value->size())
                return nullptr;
            // The path for messages is built from the list and the index, as in "Car.wheels[2]".
            here = f.path + "[" + std::to_string(f.element) + "]";
            return &(*f.value)[f.element];
        }
        const auto it = f.value->find(name);
        if (it == f.value->end())
            return nullptr;
        // Marked as used before the value is judged, so a known field with a bad value gives one
        // error and is not called unknown too.
        f.used.insert(name);
        here = Join(f.path, name);
        return &*it;
    }

    template<class T>
    void Read(const char* name, T& value, bool (*read)(const json&, T&, std::string&))
    {
        const json* j = Take(name);
        if (!j)
            return;
        std::string error;
        // The parser works on a copy, so a failed read leaves the field exactly as it was.
        T parsed = value;
        if (read(*j, parsed, error))
            value = parsed;
        else
            Fail(error);
    }

    // A value outside the range is refused and the field keeps its value.
    template<class T>
    void Read(const char* name, T& value, bool (*read)(const json&, T&, std::string&), const Range& range)
    {
        const json* j = Take(name);
        std::string error;
        if (j && !ReadInRange(*j, value, read, range, error))
            Fail(error);
    }

    template<class T>
    void ReadResource(const char* name, T*& value, const std::string& what, const std::string& aWhat)
    {
        const json* j = Take(name);
        if (!j)
            return;
        // An explicit null clears the resource, unlike a missing field, which keeps it.
        if (j->is_null())
        {
            value = nullptr;
            return;
        }
        if (!j->is_string())
        {
            Fail(Expected("the name of " + aWhat, *j));
            return;
        }
        const std::string& assetName = j->get_ref<const std::string&>();
        // The name is looked up as the wanted type first. If that fails, a second lookup as a
        // plain Asset tells a name of the wrong type from a name that does not exist, which gives
        // a more useful message.
        if (T* found = TheResources().Find<T>(assetName))
            value = found;
        else if (TheResources().Find<Asset>(assetName))
            Fail(Quote(assetName) + " is not " + aWhat);
        else
            Fail("no " + what + " named " + Quote(assetName));
    }

    // False (and reported) when the value is not a usable reference; null gives an empty one.
    bool ReadReference(const json& j, GameObject*& out)
    {
        // Emptied first so that a failed or null reference cannot hand back an old pointer.
        out = nullptr;
        if (j.is_null())
            return true;
        if (!j.is_string())
        {
            Fail(Expected("a reference (\"#path\", \"@Template/path\" or \"scene:Root/path\") or null", j));
            return false;
        }
        std::string error;
        if (!scope.Resolve(j.get_ref<const std::string&>(), out, error))
        {
            Fail(error);
            return false;
        }
        return true;
    }

    void ReportUnused(const Frame& f)
    {
        // Lists have no names to check, so just records are examined. This is what catches a
        // misspelt field, which would otherwise silently keep its default.
        if (f.isList || !f.value->is_object())
            return;
        for (auto it = f.value->begin(); it != f.value->end(); ++it)
            if (!f.used.count(it.key()))
                report.Add(entry, Join(f.path, it.key()), "unknown field");
    }

    // Relies on `here`, so it has to follow a Take() that found a value, with no other Take() in
    // between.
    void Fail(const std::string& message) { report.Add(entry, here, message); }

    std::string entry;
    Reporter& report;
    const ReferenceScope& scope;
    // The bottom frame, put in by the constructor, stays for the reader's whole life; Begin and
    // End calls must be paired so that Finish() finds it there.
    std::vector<Frame> frames;
    // Path of the value Take() found last. It is not changed when a field is missing.
    std::string here;
};

// ---------------------------------------------------------------- object trees

using MakeObject = std::function<GameObject*(const std::string& name, GameObject* parent)>;

// Builds object trees in two passes: every object and component first, then the components'
// fields, so a reference may name any object of the file, before or after its own. Components are
// attached to their objects only once all fields are in, so nothing sees a half-filled component.
class TreeBuilder
{
public:
    TreeBuilder(Reporter& report, MakeObject make) : report(report), make(std::move(make)) {}

    // Null when the tree is not an object or a limit was passed. The label stands in for the
    // object's name in messages until a valid name has been read.
    GameObject* BuildRoot(const json& tree, const std::string& label)
    {
        return BuildObject(tree, nullptr, nullptr, "", label, 0);
    }

    // Must run after the last BuildRoot(), when the objects and components of all trees exist. The
    // JSON documents given to BuildRoot() must still be alive, since the pending entries point
    // into them.
    void ApplyFields(const std::vector<GameObject*>* sceneRoots, const World* world)
    {
        for (Pending& p : pending)
        {
            // The scope is made per component because "#" starts at the root of that component's
            // own tree, while the scene roots and the pending components are common to all.
            const ReferenceScope scope{p.root, sceneRoots, world, &byObject};
            // The kind name becomes the path's prefix, as in "Light.color". "kind" and "enabled"
            // were read by BuildComponent, so they are passed as handled.
            JsonFieldReader reader(*p.data, p.entry, p.component->KindName(), report, scope,
                                   {"kind", "enabled"});
            p.component->Fields(reader);
            reader.Finish();
        }
    }

    void Attach()
    {
        // Components are handed over in the order they were read, so an object holds them in the
        // file's order.
        for (Pending& p : pending)
            p.owner->AddComponent(std::move(p.component));
        // The entries now hold moved-from pointers, and the lookup table is no longer needed once
        // the objects hold their components themselves.
        pending.clear();
        byObject.clear();
    }

private:
    // A component waiting for its fields. It is owned here until Attach(), so if loading stops on
    // an error it is destroyed with the builder. The other pointers are borrowed.
    struct Pending
    {
        std::unique_ptr<Component> component;
        GameObject* owner;
        GameObject* root;
        const json* data;
        std::string entry;
    };

    // Makes one object, reads its own settings, queues its components and then recurses into its
    // children. Mistakes in a setting are reported and building goes on, so one run finds as many
    // as possible.
    GameObject* BuildObject(const json& j, GameObject* parent, GameObject* root,
                            const std::string& parentEntry, const std::string& label, int depth)
    {
        // With parent "Car" and label "children[1]" the entry is "Car/children[1]" until the name
        // is known, then for example "Car/Wheel".
        const std::string unnamed = parentEntry.empty() ? label : parentEntry + "/" + label;
        if (!j.is_object())
        {
            report.Add(unnamed, "", Expected("an object", j));
            return nullptr;
        }
        // Also bounds the recursion of this function, since the check comes before any child is
        // visited.
        if (depth > kMaxTreeDepth)
        {
            report.Add(unnamed, "", "objects nest deeper than " + std::to_string(kMaxTreeDepth) + " levels");
            return nullptr;
        }
        // The count covers all trees of this builder, not one root. Only the first object over the
        // limit is reported, so a huge file gives one such line; refused objects are not searched
        // for children.
        if (++objects > kMaxTreeObjects)
        {
            if (objects == kMaxTreeObjects + 1)
                report.Add(unnamed, "",
                           "more than " + std::to_string(kMaxTreeObjects) +
                               " objects; a template or scene file holds at most " +
                               std::to_string(kMaxTreeObjects));
            return nullptr;
        }

        std::string name;
        std::string entry = unnamed;
        const auto nameIt = j.find("name");
        // A missing or unusable name is reported, yet the object is still made with an empty name
        // so that its other mistakes are found in the same run.
        if (nameIt == j.end())
            report.Add(unnamed, "name", "missing; every object needs a name");
        else if (!nameIt->is_string())
            report.Add(unnamed, "name", Expected("a string", *nameIt));
        else if (nameIt->get_ref<const std::string&>().find('/') != std::string::npos)
            report.Add(unnamed, "name", "a name cannot hold \"/\" (it separates the names of a path)");
        else
        {
            name = nameIt->get<std::string>();
            entry = parentEntry.empty() ? name : parentEntry + "/" + name;
        }

        GameObject* object = make(name, parent);
        // For a root, no root is passed in, so it becomes its own; its descendants and their
        // components get the same pointer.
        if (!root)
            root = object;

        bool isStatic = false;
        // Walks the keys the file has rather than asking for known ones, so an unknown key falls
        // through to the last branch and is reported.
        for (auto it = j.begin(); it != j.end(); ++it)
        {
            const std::string& key = it.key();
            const json& v = it.value();
            std::string error;
            // These three have their own code before and after the loop and are skipped so as not
            // to be called unknown.
            if (key == "name" || key == "components" || key == "children")
                continue;
            if (key == "static")
            {
                if (v.is_boolean())
                    isStatic = v.get<bool>();
                else
                    error = Expected("true or false", v);
            }
            else
            if (key == "tag")
            {
                if (v.is_string())
                    object->tag = v.get<std::string>();
                else
                    error = Expected("a string", v);
            }
            else if (key == "active")
            {
                if (v.is_boolean())
                    object->SetActive(v.get<bool>());
                else
                    error = Expected("true or false", v);
            }
            else if (key == "position")
                ReadInRange(v, object->transform.localPosition, ReadVec3, kPositionRange, error);
            else if (key == "rotation")
                ReadQuat(v, object->transform.localRotation, error);
            else if (key == "scale")
                ReadInRange(v, object->transform.localScale, ReadVec3, kScaleRange, error);
            else
                error = "unknown field";
            // Each branch only fills `error`, so a key gives at most one report, filed here with
            // its name.
            if (!error.empty())
                report.Add(entry, key, error);
        }

        // Components before children, so creation order is the file's order, depth first.
        if (const auto components = j.find("components"); components != j.end())
        {
            if (!components->is_array())
                report.Add(entry, "components", Expected("an array", *components));
            else if (components->size() > kMaxContentListLength)
                report.Add(entry, "components", ListTooLong(components->size()));
            else
                for (size_t i = 0; i < components->size(); ++i)
                    BuildComponent((*components)[i], object, root, entry, i);
        }
        if (const auto children = j.find("children"); children != j.end())
        {
            // A child that is refused has already been reported, so its null result is dropped and
            // its siblings are still built.
            if (!children->is_array())
                report.Add(entry, "children", Expected("an array", *children));
            else if (children->size() > kMaxContentListLength)
                report.Add(entry, "children", ListTooLong(children->size()));
            else
                for (size_t i = 0; i < children->size(); ++i)
                    BuildObject((*children)[i], object, root, entry, "children[" + std::to_string(i) + "]",
                                depth + 1);
        }
        // Done last, when the object's children have been built, and not when the key is met in
        // the loop.
        if (isStatic)
            MarkStatic(*object);
        return object;
    }

    // Creates the component and reads "kind" and "enabled"; the other keys wait for ApplyFields(),
    // because they may refer to objects not built yet. Every early return has reported its reason.
    void BuildComponent(const json& j, GameObject* owner, GameObject* root, const std::string& entry,
                        size_t index)
    {
        const std::string label = "components[" + std::to_string(index) + "]";
        if (!j.is_object())
        {
            report.Add(entry, label, Expected("an object", j));
            return;
        }
        const auto kind = j.find("kind");
        if (kind == j.end())
        {
            report.Add(entry, label + ".kind", "missing; every component needs its kind");
            return;
        }
        if (!kind->is_string())
        {
            report.Add(entry, label + ".kind", Expected("a string", *kind));
            return;
        }
        std::unique_ptr<Component> component = MakeComponent(kind->get<std::string>());
        if (!component)
        {
            report.Add(entry, label + ".kind", "unknown component kind " + Quote(kind->get<std::string>()));
            return;
        }
        // "enabled" belongs to every kind, so it is read here once and the kinds' Fields() need
        // not list it. Without it the component keeps its own default.
        if (const auto enabled = j.find("enabled"); enabled != j.end())
        {
            if (enabled->is_boolean())
                component->enabled = enabled->get<bool>();
            else
                report.Add(entry, std::string(component->KindName()) + ".enabled",
                           Expected("true or false", *enabled));
        }
        // The raw pointer must be noted before the next line moves the owner away; in the other
        // order a null would be stored.
        byObject[owner].push_back(component.get());
        pending.push_back(Pending{std::move(component), owner, root, &j, entry});
    }

    Reporter& report;
    MakeObject make;
    std::vector<Pending> pending;
    PendingComponents byObject;
    size_t objects = 0;
};

// Builds the trees with `make`. Nothing is attached when there are errors.
bool BuildTrees(const std::vector<const json*>& trees, const std::vector<std::string>& labels, bool scene,
                const World* world, Reporter& report, const MakeObject& make, std::vector<GameObject*>& roots)
{
    // `trees` and `labels` run in parallel and must have the same length. Each tree adds one entry
    // to `roots`, null if it was refused.
    TreeBuilder builder(report, make);
    for (size_t i = 0; i < trees.size(); ++i)
        roots.push_back(builder.BuildRoot(*trees[i], labels[i]));
    // Fields are read even when the first pass found mistakes, so one run reports both sorts. For
    // a scene the roots are offered to "scene:" references; otherwise null makes the scope refuse
    // them.
    builder.ApplyFields(scene ? &roots : nullptr, world);
    // Looks at everything reported so far, so a mistake in one tree keeps the components of all of
    // them from being attached.
    if (report.Failed())
        return false;
    builder.Attach();
    return true;
}

// Builds the trees first as loose objects that belong nowhere, to find every error; only a clean
// file is then built for real, so a refused file leaves no half-built objects behind.
bool BuildChecked(const std::vector<const json*>& trees, const std::vector<std::string>& labels, bool scene,
                  const World* world, Reporter& report, const MakeObject& make,
                  std::vector<GameObject*>& roots)
{
    {
        // Owns the loose objects, so all of them, with any components attached during the check,
        // are gone when this block ends and before the real build starts.
        std::vector<std::unique_ptr<GameObject>> scratch;
        const MakeObject loose = [&scratch](const std::string& name, GameObject* parent)
        {
            scratch.push_back(std::make_unique<GameObject>(name));
            if (parent)
                scratch.back()->SetParent(parent, false);
            return scratch.back().get();
        };
        std::vector<GameObject*> looseRoots;
        if (!BuildTrees(trees, labels, scene, world, report, loose, looseRoots))
            return false;
    }
    // The same document is walked again from the start, now with the caller's `make`. Nothing from
    // the check is reused, so Fields() runs a second time on new components.
    return BuildTrees(trees, labels, scene, world, report, make, roots);
}

GameObject* LoadTemplateJson(const json& doc, Reporter& report)
{
    std::vector<GameObject*> roots;
    const MakeObject make = [](const std::string& name, GameObject* parent)
    {
        return Templates().CreateTemplate(name, parent);
    };
    // A template is a single tree without a world, so "scene:" references are refused in it. The
    // empty label means that a mistake found before the root's name is known carries no entry.
    if (!BuildChecked({&doc}, {""}, false, nullptr, report, make, roots) || roots.empty() || !roots[0])
        return nullptr;
    // Registered under the root's name once the build has succeeded. While it is being built, "@"
    // with its own name finds nothing, unless a template was registered under that name earlier;
    // "#" is the way to refer to itself.
    TheResources().AddTemplate(roots[0]->name, roots[0]);
    return roots[0];
}

bool LoadSceneJson(const json& doc, World& world, Reporter& report)
{
    if (!doc.is_object())
    {
        report.Add("", "", Expected("an object {\"objects\": [...]}", doc));
        return false;
    }
    // Unknown keys are gathered but do not stop the checks below, so a misspelt "objects" is
    // reported both as unknown and as missing.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects")
            report.Add("", it.key(), "unknown field");
    const auto objects = doc.find("objects");
    if (objects == doc.end())
    {
        report.Add("", "objects", "missing; a scene file lists its objects");
        return false;
    }
    if (!objects->is_array())
    {
        report.Add("", "objects", Expected("an array", *objects));
        return false;
    }
    if (objects->size() > kMaxContentListLength)
    {
        report.Add("", "objects", ListTooLong(objects->size()));
        return false;
    }
    // Stops for the unknown keys found above before any object is made.
    if (report.Failed())
        return false;
    std::vector<const json*> trees;
    std::vector<std::string> labels;
    for (size_t i = 0; i < objects->size(); ++i)
    {
        // These point into the document, which the caller keeps alive until the build is done. An
        // empty list is valid: the load succeeds and creates nothing.
        trees.push_back(&(*objects)[i]);
        labels.push_back("objects[" + std::to_string(i) + "]");
    }
    std::vector<GameObject*> roots;
    const MakeObject make = [&world](const std::string& name, GameObject* parent)
    {
        return world.CreateObject(name, parent);
    };
    // The world is passed to the check as well, so references to objects that code made earlier
    // resolve in both passes.
    return BuildChecked(trees, labels, true, &world, report, make, roots);
}

// The loaders never let an exception out: one from a library or a component's Fields becomes an error.
template<class F>
auto Guarded(Reporter& report, F&& body) -> decltype(body())
{
    try
    {
        return body();
    }
    catch (const std::exception& e)
    {
        // Reported without an entry or field, since the place where the exception came from is not
        // known here.
        report.Add("", "", std::string("cannot load: ") + e.what());
    }
    catch (...)
    {
        report.Add("", "", "cannot load: unexpected failure");
    }
    // The empty value of the body's own return type: false for the loaders that return bool, null
    // for those that return an object.
    return {};
}
}   // namespace

bool LoadRecord(const std::string& file, const std::string& entry, const json& value,
                const std::function<void(FieldVisitor&)>& fields, ContentErrors& errors)
{
    Reporter report(file, errors);
    return Guarded(report,
                   [&]
                   {
                       if (!value.is_object())
                       {
                           report.Add(entry, "", Expected("an object", value));
                           return false;
                       }
                       // An empty scope: no tree and no scene, so references in a plain record can
                       // name templates and nothing else.
                       const ReferenceScope scope;
                       JsonFieldReader reader(value, entry, "", report, scope);
                       // `fields` writes straight into the caller's record, so on a false result
                       // the fields that were read without error already hold their new values.
                       fields(reader);
                       reader.Finish();
                       return !report.Failed();
                   });
}

GameObject* LoadTemplateText(const std::string& text, const std::string& file, ContentErrors& errors)
{
    Reporter report(file, errors);
    return Guarded(report,
                   [&]() -> GameObject*
                   {
                       json doc;
                       // A parse error is already in `errors`, put there by ParseContent; null is
                       // enough to tell the caller.
                       if (!ParseContent(text, file, doc, errors))
                           return nullptr;
                       return LoadTemplateJson(doc, report);
                   });
}

GameObject* LoadTemplate(const std::string& file, ContentErrors& errors)
{
    Reporter report(file, errors);
    return Guarded(report,
                   [&]() -> GameObject*
                   {
                       json doc;
                       if (!ReadContentFile(file, doc, errors))
                           return nullptr;
                       return LoadTemplateJson(doc, report);
                   });
}

bool LoadSceneText(const std::string& text, const std::string& file, World& world, ContentErrors& errors)
{
    Reporter report(file, errors);
    return Guarded(report,
                   [&]
                   {
                       json doc;
                       // The load step is reached only with a parsed document. Text given here is
                       // parsed at every call and does not go through the scene file cache.
                       return ParseContent(text, file, doc, errors) && LoadSceneJson(doc, world, report);
                   });
}

namespace
{
// A scene file is laid out anew at every load of its scene, a race's at every race. It is read
// each time, but parsed and checked again only when its text changed since the last read.
std::shared_ptr<const json> ReadSceneFile(const std::string& file, ContentErrors& errors)
{
    // The full text is kept beside the document so that a change is found by comparing contents
    // and not by a file time.
    struct Parsed
    {
        std::string text;
        std::shared_ptr<const json> doc;
    };
    static std::mutex mutex;   // content may be checked on a thread of its own
    static std::map<std::string, Parsed> parsed;
    // The key is the resolved path, so the same relative name under another assets directory has
    // an entry of its own.
    const std::string path = AssetPath(file);
    std::string text;
    // The file is read even when a parsed copy exists, so a file that has since been removed fails
    // to load instead of being served from the cache.
    if (!ReadContentText(file, text, errors))
        return nullptr;
    {
        // The lock covers the lookup but not the parsing below, so a long parse does not hold up
        // other threads. Two threads may then parse the same new text; both get a good document
        // and the later one stays in the cache.
        const std::lock_guard<std::mutex> lock(mutex);
        if (const auto it = parsed.find(path); it != parsed.end() && it->second.text == text)
            return it->second.doc;
    }
    auto doc = std::make_shared<json>();
    // A text that fails to parse is not stored, so its errors are reported again at the next load.
    if (!ParseContent(text, file, *doc, errors))
        return nullptr;
    const std::lock_guard<std::mutex> lock(mutex);
    // Replacing an entry does not disturb a load still using the old document, because that load
    // holds its own shared pointer.
    parsed[path] = {std::move(text), doc};
    return doc;
}
}   // namespace

bool LoadSceneFile(const std::string& file, World& world, ContentErrors& errors)
{
    Reporter report(file, errors);
    return Guarded(report,
                   [&]
                   {
                       // Kept in a local for the whole load: the builder holds pointers into the
                       // document, and another thread could replace the cache entry meanwhile.
                       const std::shared_ptr<const json> doc = ReadSceneFile(file, errors);
                       return doc && LoadSceneJson(*doc, world, report);
                   });
}

std::string Quote(const std::string& text)
{
    // Written as a JSON string, so quotes, backslashes and control characters are escaped and a
    // message stays on one line. Invalid UTF-8 is replaced; the library's default would be to
    // throw.
    return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string ElementEntry(const std::string& list, size_t index)
{
    // ElementEntry("cars", 2) gives "cars[2]", the same form the field reader uses for list
    // elements.
    return list + "[" + std::to_string(index) + "]";
}

std::string ListTooLong(size_t elements)
{
    return std::to_string(elements) + " elements; a list holds at most " +
           std::to_string(kMaxContentListLength);
}

std::string JsonTypeName(const json& j)
{
    // Names the type without the value, unlike Describe(). The three number types share the
    // default case.
    switch (j.type())
    {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return "true or false";
    case json::value_t::string:
        return "a string";
    case json::value_t::array:
        return "an array";
    case json::value_t::object:
        return "an object";
    default:
        return "a number";
    }
}

// ---------------------------------------------------------------- ranges

std::string DescribeRange(const Range& range)
{
    // A range of 0 to 0.5 reads "0 to 0.5".
    return RangeNumber(range.min) + " to " + RangeNumber(range.max);
}

namespace
{
// Walks a Fields() list and keeps every field that states a range, with its path.
class RangeCollector final : public FieldVisitor
{
public:
    // In the order the fields are visited, one entry per path.
    std::vector<RangedField> found;

    using FieldVisitor::Field;

    // The values are not looked at or changed; name and range are all that is needed. The
    // overloads without a range are left to the base class, so such fields do not appear in the
    // result.
    void Field(const char* name, int&, Range range) override { Add(name, range, RangedField::Kind::Whole); }
    void Field(const char* name, float&, Range range) override
    {
        Add(name, range, RangedField::Kind::Number);
    }
    void Field(const char* name, glm::vec2&, Range range) override
    {
        Add(name, range, RangedField::Kind::Vector);
    }
    void Field(const char* name, glm::vec3&, Range range) override
    {
        Add(name, range, RangedField::Kind::Vector);
    }

    bool BeginRecord(const char* name) override
    {
        // A record that is a list element adds an empty part, because the list's part already
        // stands for it. The part is still pushed so that Pop() removes one from each vector for
        // every Begin.
        parts.push_back(InList() ? "" : name);
        lists.push_back(false);
        return true;
    }
    void EndRecord() override { Pop(); }
    bool BeginList(const char* name, size_t& count) override
    {
        // A list inside a list has no name of its own and adds just "[]", which gives "grid[][]".
        parts.push_back(InList() ? "[]" : std::string(name) + "[]");
        lists.push_back(true);
        // An empty list would show no element and so hide the ranges inside it; asking for one
        // element makes them visible.
        if (count == 0)
            count = 1;
        return true;
    }
    void EndList() override { Pop(); }

private:
    // Inside a list its elements are visited under the list's own name, which the path already has.
    bool InList() const { return !lists.empty() && lists.back(); }

    void Pop()
    {
        // `parts` and `lists` describe the same nesting and must keep the same length.
        parts.pop_back();
        lists.pop_back();
    }

    void Add(const char* name, const Range& range, RangedField::Kind kind)
    {
        // For a list "gears" of records with a field "ratio", the parts are "gears[]" and "",
        // giving "gears[].ratio". For a list of plain numbers, InList() is true and the path stays
        // "gears[]", since the name passed in is the list's own.
        std::string path;
        for (const std::string& part : parts)
            if (!part.empty())
                path += (path.empty() || part == "[]" ? "" : ".") + part;
        if (!InList())
            path += (path.empty() ? "" : ".") + std::string(name);
        // Elements of a list share one path because it carries no index; the range of the first is
        // kept and later ones are dropped.
        for (const RangedField& seen : found)
            if (seen.path == path)
                return;   // the same field of another element of a fixed-size array
        found.push_back({path, range, kind});
    }

    std::vector<std::string> parts;
    std::vector<bool> lists;
};
}   // namespace

std::vector<RangedField> RangedFields(const std::function<void(FieldVisitor&)>& fields)
{
    RangeCollector collector;
    fields(collector);
    // A member of a local is not moved by a plain return, so without std::move the whole vector
    // would be copied.
    return std::move(collector.found);
}
