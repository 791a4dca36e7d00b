#pragma once
// Designer content from JSON files: component kinds by name, designer fields of components and
// records, object trees for templates and scenes, and where the asset files are found.
//
// A bad file never crashes the game and never throws: every problem is collected as a
// ContentError naming the file, the entry (a record or an object path) and the field, and the
// caller refuses the content.
//
// Object tree:
//   {"name": "Panel", "tag": "", "active": true,
//    "position": [x, y, z], "rotation": [x, y, z, w] or {"euler": [x, y, z]}, "scale": [x, y, z],
//    "components": [{"kind": "Button", "enabled": true, "interactable": false, ...}],
//    "children": [ ...trees... ]}
// Field values: numbers, true/false, strings, [x, y(, z)] vectors, [x, y, z, w] or {"euler": [...]}
// rotations (degrees), [r, g, b(, a)] colours from 0 to 1 or "#RRGGBB(AA)", enumerations by their
// stored number, nested records as objects, lists as arrays, resources by name, and references:
//   "#a/b"          an object of the tree being loaded by its path below the root ("#" = the root)
//   "@Name/a/b"     an object of the registered template Name ("@Name" = its root)
//   "scene:Root/a"  an object of the scene being loaded, by the name of its root (scene files only)
//   null            no reference
// A component field takes the first component of the named object that is of the field's kind.

#include "platform/Fields.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Component;
class GameObject;
class World;

// ---------------------------------------------------------------- errors

struct ContentError
{
    std::string file;
    std::string entry;     // the record or object the problem is in ("carsList[2]", "UI Manager/menuUI")
    std::string field;     // the field path inside it ("price", "Button.colors.normalColor")
    std::string message;   // what is wrong ("expected an integer, found \"abc\"")
};
using ContentErrors = std::vector<ContentError>;

// "FILE: ENTRY: FIELD: MESSAGE"; empty parts are left out.
std::string FormatContentError(const ContentError& error);
// One formatted error a line.
std::string FormatContentErrors(const ContentErrors& errors);
// Writes each error as one error line of the diagnostic log.
void LogContentErrors(const ContentErrors& errors);

// ---------------------------------------------------------------- limits

// What one content file may hold at most (docs/designing.md lists them). A file past a limit is
// refused before anything is built from it, so a hostile file can neither exhaust the stack or the
// memory nor keep the start busy for ever.
inline constexpr size_t kMaxContentFileBytes = 1024 * 1024;
inline constexpr int kMaxContentNesting = 256;          // levels of arrays and objects inside each other
inline constexpr size_t kMaxContentListLength = 1000;   // elements of one list
inline constexpr int kMaxTreeDepth = 64;                // levels of objects below a root
inline constexpr size_t kMaxTreeObjects = 10000;        // objects of one template or scene file

// "0.1 to 2": a range in the words of messages and of the designer's guide.
std::string DescribeRange(const Range& range);

// A number field with its range, as a Fields() function lists it.
struct RangedField
{
    enum class Kind
    {
        Whole,    // an integer or an enumeration
        Number,   // a float
        Vector,   // each number of a vector
    };
    std::string path;   // below the record: "carInfo.MaxSpeed", "graphicsButtons[].qualityIndex"
    Range range;
    Kind kind = Kind::Number;
};
// Every ranged field that `fields` lists, those of nested records and of list elements included,
// each once, in the order listed. The fields are visited on the target as it stands; an empty
// list of records gets one element, so its elements' fields are found too.
std::vector<RangedField> RangedFields(const std::function<void(FieldVisitor&)>& fields);

// ---------------------------------------------------------------- component kinds

// Content files name a component by its kind. Registering a name again replaces the maker.
void RegisterComponentKind(const char* kindName, std::unique_ptr<Component> (*make)());
template<class T>
void RegisterComponentKind()
{
    RegisterComponentKind(T::kKindName, []() -> std::unique_ptr<Component> { return std::make_unique<T>(); });
}
// The engine's kinds: Camera, MeshRenderer, Light, AudioSource and the UI widgets. The registry
// holds them from its first use; calling this again is harmless.
void RegisterEngineKinds();
bool IsComponentKindRegistered(const std::string& kindName);
// The names of the registered kinds, in alphabetical order.
std::vector<std::string> ComponentKindNames();
// A new component of the kind, or null when the kind is unknown.
std::unique_ptr<Component> MakeComponent(const std::string& kindName);

// ---------------------------------------------------------------- files

// Where assets are found: $DRAGSTRIP_ASSETS when set, else <exe dir>/../share/dragstrip when that
// exists (an installed game), else the source tree's assets folder.
std::string AssetsDir();
// A path under AssetsDir(); an absolute path is returned as it is.
std::string AssetPath(const std::string& relative);

// Reads a file (through AssetPath) and parses it. Errors name `file` as given. Only a regular file
// of at most kMaxContentFileBytes is read: a named pipe, a device or a directory is refused without
// reading from it.
bool ReadContentFile(const std::string& file, nlohmann::json& out, ContentErrors& errors);
// For messages of content readers: the entry of a list's element ("carsList[2]"), the kind of a
// JSON value in words ("a string", "an array", "true or false", "a number", ...), and a text in
// JSON's quotes and escapes (bytes that are not UTF-8 shown as U+FFFD).
std::string ElementEntry(const std::string& list, size_t index);
// The message for a list of more than kMaxContentListLength elements.
std::string ListTooLong(size_t elements);
std::string JsonTypeName(const nlohmann::json& j);
std::string Quote(const std::string& text);

// Parses JSON text; a syntax error is reported with its line and column, and text that nests
// arrays and objects deeper than kMaxContentNesting is refused before any of it is built.
bool ParseContent(const std::string& text, const std::string& file, nlohmann::json& out,
                  ContentErrors& errors);
// The nesting check of ParseContent on its own, for readers of JSON that is not content (the
// settings): false with the message when the text nests deeper than kMaxContentNesting. Text that
// is not JSON passes; its parser says what is wrong with it.
bool WithinContentNesting(const std::string& text, std::string& error);

// ---------------------------------------------------------------- records

// Applies a JSON object to the fields listed by `fields`. Keys that no field has are errors; fields
// the JSON leaves out keep their values; a number outside the range its field states, and a list
// longer than kMaxContentListLength, are errors. References may only name templates ("@Name/path").
// On failure the target may be partly filled: the caller refuses it.
bool LoadRecord(const std::string& file, const std::string& entry, const nlohmann::json& value,
                const std::function<void(FieldVisitor&)>& fields, ContentErrors& errors);

// For anything with Fields(FieldVisitor&): a component, a data asset or a plain record.
template<FieldRecord Target>
bool LoadRecord(const std::string& file, const std::string& entry, const nlohmann::json& value,
                Target& target, ContentErrors& errors)
{
    return LoadRecord(
        file, entry, value, [&target](FieldVisitor& v) { target.Fields(v); }, errors);
}

// ---------------------------------------------------------------- object trees

// Builds the tree of a template file in Templates() (no entry points run) and registers it in
// TheResources() under its root's name. Null, with nothing registered, when the file has errors.
GameObject* LoadTemplate(const std::string& file, ContentErrors& errors);
GameObject* LoadTemplateText(const std::string& text, const std::string& file, ContentErrors& errors);

// Builds a scene file {"objects": [tree, ...]} into the world. Call it from a SceneDef's build
// function, where creation hooks wait until the whole scene is built. When the file has errors
// nothing is created and the result is false.
bool LoadSceneFile(const std::string& file, World& world, ContentErrors& errors);
bool LoadSceneText(const std::string& text, const std::string& file, World& world, ContentErrors& errors);
