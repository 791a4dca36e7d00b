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
// A new component of the kind, or null when the kind is unknown.
std::unique_ptr<Component> MakeComponent(const std::string& kindName);

// ---------------------------------------------------------------- files

// Where assets are found: $DRAGSTRIP_ASSETS when set, else <exe dir>/../share/dragstrip when that
// exists (an installed game), else the source tree's assets folder.
std::string AssetsDir();
// A path under AssetsDir(); an absolute path is returned as it is.
std::string AssetPath(const std::string& relative);

// Reads a file (through AssetPath) and parses it. Errors name `file` as given.
bool ReadContentFile(const std::string& file, nlohmann::json& out, ContentErrors& errors);
// For messages of content readers: the entry of a list's element ("carsList[2]"), the kind of a
// JSON value in words ("a string", "an array", "true or false", "a number", ...), and a text in
// JSON's quotes and escapes (bytes that are not UTF-8 shown as U+FFFD).
std::string ElementEntry(const std::string& list, size_t index);
std::string JsonTypeName(const nlohmann::json& j);
std::string Quote(const std::string& text);

// Parses JSON text; a syntax error is reported with its line and column.
bool ParseContent(const std::string& text, const std::string& file, nlohmann::json& out,
                  ContentErrors& errors);

// ---------------------------------------------------------------- records

// Applies a JSON object to the fields listed by `fields`. Keys that no field has are errors; fields
// the JSON leaves out keep their values. References may only name templates ("@Name/path").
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
