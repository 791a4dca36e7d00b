#pragma once
// A component or record lists its designer fields once, in order, in a Fields(FieldVisitor&) function.
// Visitors walk that list for every generic job: loading designer values from content files,
// pointing references of a template copy into the copy, finding "every field of a kind" of a panel,
// and resolving widget paths for the script driver.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>
#include <type_traits>
#include <vector>

class GameObject;
class Component;
class Texture;
class AudioClip;
class Material;
class Mesh;

struct Color
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
    bool operator==(const Color& o) const = default;
};

class FieldVisitor;

// The values a content file may give a number, both ends included. A Fields() function states it
// where it lists the field, so the one line is what the content reader checks and what the
// designer's guide lists; for a vector it holds for each of its numbers, for an enumeration it is
// the first and last stored number. Every other visitor ignores it.
struct Range
{
    double min = 0.0;
    double max = 0.0;
    // What the range stands for, for the message about a value outside it: "a price is 0 or more".
    // Without one the message gives the two ends only.
    const char* rule = nullptr;

    constexpr bool Contains(double value) const { return value >= min && value <= max; }
};

// The ranges of a placement's numbers, an object's own and those of records that place things:
// each coordinate of a position (world units) and of a scale, and each angle of a rotation given
// as {"euler": [x, y, z]} (degrees; a rotation given as a quaternion is made unit length instead).
inline constexpr Range kPositionRange{-100000, 100000};
inline constexpr Range kScaleRange{-1000, 1000};
inline constexpr Range kEulerRange{-360, 360};

// The range of an enumeration's stored values, from its first to its last.
template <class E>
    requires std::is_enum_v<E>
constexpr Range Between(E first, E last, const char* rule = nullptr)
{
    return {double(static_cast<int>(first)), double(static_cast<int>(last)), rule};
}

// Liveness of a component reference (Object.h has the whole story).
bool IsLive(const Component* component);

// Records (plain structs) take part by having a member `void Fields(FieldVisitor&)`.
template <class T>
concept FieldRecord = requires(T& t, FieldVisitor& v) { t.Fields(v); };

class FieldVisitor
{
public:
    virtual ~FieldVisitor() = default;

    // Plain values.
    virtual void Field(const char* /*name*/, int& /*value*/) {}
    virtual void Field(const char* /*name*/, float& /*value*/) {}
    virtual void Field(const char* /*name*/, bool& /*value*/) {}
    virtual void Field(const char* /*name*/, std::string& /*value*/) {}
    virtual void Field(const char* /*name*/, glm::vec2& /*value*/) {}
    virtual void Field(const char* /*name*/, glm::vec3& /*value*/) {}
    virtual void Field(const char* /*name*/, glm::quat& /*value*/) {}
    virtual void Field(const char* /*name*/, Color& /*value*/) {}

    // Packaged resources: shared, never copied with a template.
    virtual void Field(const char* /*name*/, Texture*& /*value*/) {}
    virtual void Field(const char* /*name*/, AudioClip*& /*value*/) {}
    virtual void Field(const char* /*name*/, Material*& /*value*/) {}
    virtual void Field(const char* /*name*/, Mesh*& /*value*/) {}

    // References into the scene graph.
    virtual void Field(const char* /*name*/, GameObject*& /*value*/) {}
    // A reference to a component of a known kind. `accepts` tells whether a candidate is of that kind.
    virtual void ComponentField(const char* /*name*/, Component*& /*value*/, bool (*/*accepts*/)(const Component*)) {}

    // Numbers with the range content may give them. A visitor that does not check ranges
    // sees them as plain values.
    virtual void Field(const char* name, int& value, Range /*range*/) { Field(name, value); }
    virtual void Field(const char* name, float& value, Range /*range*/) { Field(name, value); }
    virtual void Field(const char* name, glm::vec2& value, Range /*range*/) { Field(name, value); }
    virtual void Field(const char* name, glm::vec3& value, Range /*range*/) { Field(name, value); }

    // Enumerations travel as their stored 32-bit value.
    template <class E>
        requires std::is_enum_v<E>
    void Field(const char* name, E& value)
    {
        int stored = static_cast<int>(value);
        Field(name, stored);
        value = static_cast<E>(stored);
    }
    // An enumeration with the range of its stored values: Field("axis", axis, Between(X, Z)).
    template <class E>
        requires std::is_enum_v<E>
    void Field(const char* name, E& value, Range range)
    {
        int stored = static_cast<int>(value);
        Field(name, stored, range);
        value = static_cast<E>(stored);
    }

    // The resource kinds are only declared here, and asking whether an incomplete class derives
    // from Component is an error to clang: they are ruled out first, so the base check never sees them.
    template <class T>
        requires(!std::is_same_v<T, Texture> && !std::is_same_v<T, AudioClip> && !std::is_same_v<T, Material> &&
                 !std::is_same_v<T, Mesh>) &&
                std::is_base_of_v<Component, T>
    void Field(const char* name, T*& value)
    {
        // A reference to a component that has been destroyed reads, and from now on stays, empty:
        // no visitor ever looks into a component that is gone.
        if (value != nullptr && !IsLive(static_cast<const Component*>(value)))
            value = nullptr;
        Component* c = value;
        ComponentField(name, c, &Accepts<T>);
        value = static_cast<T*>(c);
    }

    // Nested records and lists. The visitor decides whether to descend.
    virtual bool BeginRecord(const char* /*name*/) { return true; }
    virtual void EndRecord() {}
    // Lists: the visitor may resize the list (a loader does) before the elements are visited.
    virtual bool BeginList(const char* /*name*/, size_t& /*count*/) { return true; }
    virtual void EndList() {}
    virtual void BeginElement(size_t /*index*/) {}
    virtual void EndElement() {}

    template <FieldRecord R>
    void Field(const char* name, R& record)
    {
        if (BeginRecord(name))
        {
            record.Fields(*this);
            EndRecord();
        }
    }

    template <class T>
    void Field(const char* name, std::vector<T>& list)
    {
        size_t count = list.size();
        if (!BeginList(name, count))
            return;
        if (count != list.size())
            ResizeList(list, count);
        for (size_t i = 0; i < list.size(); ++i)
        {
            BeginElement(i);
            VisitElement(name, list[i]);
            EndElement();
        }
        EndList();
    }

    template <class T, size_t N>
    void Field(const char* name, T (&array)[N])
    {
        size_t count = N;
        if (!BeginList(name, count))
            return;
        for (size_t i = 0; i < N; ++i)
        {
            BeginElement(i);
            VisitElement(name, array[i]);
            EndElement();
        }
        EndList();
    }

private:
    template <class T>
    static bool Accepts(const Component* c)
    {
        return dynamic_cast<const T*>(c) != nullptr;
    }

    template <class T>
    static void ResizeList(std::vector<T>& list, size_t count)
    {
        if constexpr (std::is_default_constructible_v<T>)
            list.resize(count);
    }

    // Lists of bool are not supported (std::vector<bool> hands out proxies); use int.
    template <class T>
    void VisitElement(const char* name, T& element)
    {
        Field(name, element);
    }
};
