#pragma once
// Fills every reference field of a panel record, or of a group of panels, with a fresh scene
// object; a widget field gets a widget of the field's kind on its object. The objects of a nested
// record (a panel of a group) go under one object named after the record. Lists are left alone:
// the quality options and the upgrade shop's look arrays are not widgets of the panel's own.
//
//   PanelWidgets widgets(world, canvas);
//   ui->menuUI.settingsMenu.Fields(widgets);   // every widget of the panel
//   widgets.objects["backButton"];             // the object made for a field, by its path
//   widgets.objects["resetQuestion.mainObject"];   // ... inside a nested record

#include "platform/Engine.h"
#include "platform/Fields.h"

#include <map>
#include <string>
#include <vector>

class PanelWidgets : public FieldVisitor
{
public:
    // New objects go under parent (none: at the top of the scene).
    explicit PanelWidgets(World& world, GameObject* parent = nullptr);

    // The object made for each field, by its path below the record visited: the field's name,
    // after the names of the nested records it lies in ("resetQuestion.mainObject").
    std::map<std::string, GameObject*> objects;

    void Field(const char* name, GameObject*& value) override;
    void ComponentField(const char* name, Component*& value, bool (*accepts)(const Component*)) override;
    bool BeginRecord(const char* name) override;
    void EndRecord() override;
    bool BeginList(const char*, size_t&) override { return false; }
    using FieldVisitor::Field;

protected:
    // Makes the object of one field under parent. A test overrides it to place the objects
    // otherwise.
    virtual GameObject* MakeObject(const std::string& name, GameObject* parent);

    World& world;

private:
    GameObject* Add(const std::string& name);

    std::vector<GameObject*> parents;   // the innermost record's object last
    std::vector<std::string> records;   // the names of the nested records entered, innermost last
};
