/*
 * Visits the fields of a record and gives each object or widget field a new scene object.
 * BeginRecord and EndRecord push and pop parents and records together, so Add finds both the
 * object to create under and the prefix of the key. The constructor's parent stays at the bottom
 * of parents, even when null, so balanced calls never empty it.
 */
#include "support/PanelWidgets.h"

#include "platform/UI.h"

#include <gtest/gtest.h>

PanelWidgets::PanelWidgets(World& world, GameObject* parent) : world(world), parents{parent} {}

void PanelWidgets::Field(const char* name, GameObject*& value)
{
    value = Add(name);
}

void PanelWidgets::ComponentField(const char* name, Component*& value, bool (*accepts)(const Component*))
{
    // Made and listed before the kind is known, so the object exists even when no widget fits.
    GameObject* object = Add(name);
    // The field tells its kind only by accepting a candidate, so each widget kind is offered once.
    const Button button;
    const Text text;
    const RawImage rawImage;
    const Image image;
    const InputField inputField;
    const Dropdown dropdown;
    const Slider slider;
    if (accepts(&button))
        value = object->AddComponent<Button>();
    else if (accepts(&text))
        value = object->AddComponent<Text>();
    else if (accepts(&rawImage))
        value = object->AddComponent<RawImage>();
    else if (accepts(&image))
        value = object->AddComponent<Image>();
    else if (accepts(&inputField))
        value = object->AddComponent<InputField>();
    else if (accepts(&dropdown))
        value = object->AddComponent<Dropdown>();
    else if (accepts(&slider))
        value = object->AddComponent<Slider>();
    else
        ADD_FAILURE() << "no widget kind for field " << name;
}

bool PanelWidgets::BeginRecord(const char* name)
{
    // Created directly and not through MakeObject, so an override places the fields' objects only.
    parents.push_back(world.CreateObject(name, parents.back()));
    records.push_back(name);
    return true;
}

void PanelWidgets::EndRecord()
{
    parents.pop_back();
    records.pop_back();
}

GameObject* PanelWidgets::MakeObject(const std::string& name, GameObject* parent)
{
    return world.CreateObject(name, parent);
}

GameObject* PanelWidgets::Add(const std::string& name)
{
    GameObject* object = MakeObject(name, parents.back());
    std::string path;
    for (const std::string& record : records)
        path += record + ".";
    // Inside records a and b, field c gets the key "a.b.c".
    objects[path + name] = object;
    return object;
}
