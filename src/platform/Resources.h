#pragma once
// Packaged resources, looked up by name: data assets (the game's catalogue), pictures, sounds,
// materials, meshes and templates (objects that are only copied from).

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

class GameObject;

class Asset
{
public:
    virtual ~Asset() = default;
    std::string name;
};

// An asset made by code may come with its maker instead of its contents, where making every one
// before the first frame would cost more than that frame needs (a host without threads): the
// first reader that needs the contents makes them once, through Realize().
template<class T>
class MadeOnFirstUse
{
public:
    std::function<void(T&)> maker;
    bool Pending() const { return bool(maker); }
    void Realize()
    {
        if (!maker)
            return;
        const std::function<void(T&)> make = std::move(maker);
        maker = nullptr;
        make(static_cast<T&>(*this));
    }
};

class Resources
{
public:
    // Takes ownership; a later asset of the same name replaces the earlier one in lookups.
    template <class T>
    T* Add(const std::string& name, std::unique_ptr<T> asset)
    {
        T* raw = asset.get();
        asset->name = name;
        assets[name] = std::move(asset);
        return raw;
    }
    // Null when there is no asset of that name or it is of another kind.
    template <class T>
    T* Find(const std::string& name) const
    {
        auto it = assets.find(name);
        return it == assets.end() ? nullptr : dynamic_cast<T*>(it->second.get());
    }
    void AddTemplate(const std::string& name, GameObject* templateObject) { templates[name] = templateObject; }
    GameObject* FindTemplate(const std::string& name) const
    {
        auto it = templates.find(name);
        return it == templates.end() ? nullptr : it->second;
    }
    void Clear()
    {
        assets.clear();
        templates.clear();
    }

private:
    std::unordered_map<std::string, std::unique_ptr<Asset>> assets;
    std::unordered_map<std::string, GameObject*> templates;   // owned by the TemplateLibrary
};

// The resources of the running game (one set for the whole run).
Resources& TheResources();
