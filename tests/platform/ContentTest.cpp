// The content loader: designer values from JSON into records, components, templates and scenes,
// and the exact messages a bad file gets.
#include "platform/Content.h"

#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/MathUtil.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "support/Files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>

#include <sys/stat.h>

using nlohmann::json;
namespace fs = std::filesystem;

namespace
{
// Files give a mode by its number, so 2 reads as Fast, while the text "Fast" is refused.
enum class Mode
{
    Off,
    Slow,
    Fast
};

// A record within a record. Its fields are reported by their path from the outer one, such as
// inner.count or inners[1].count.
struct Inner
{
    int count = 0;
    std::string label;
    void Fields(FieldVisitor& v)
    {
        v.Field("count", count);
        v.Field("label", label);
    }
};

// A plain record with a field of every kind the visitor knows.
struct Sample
{
    int i = 1;
    float f = 0.5f;
    bool b = false;
    std::string s = "x";
    glm::vec2 v2{0.0f};
    glm::vec3 v3{0.0f};
    glm::quat q{1, 0, 0, 0};
    Color c{};
    Mode mode = Mode::Off;
    Inner inner;
    // Three elements to begin with, so that a file listing two shows the list being cut down.
    std::vector<Inner> inners{Inner{}, Inner{}, Inner{}};
    // One element to begin with, so that a file listing four shows the list growing.
    std::vector<int> ints{7};
    float fixed[3] = {0, 0, 0};
    std::vector<std::vector<int>> grid;
    Texture* texture = nullptr;
    AudioClip* clip = nullptr;
    Material* material = nullptr;
    Mesh* mesh = nullptr;
    GameObject* target = nullptr;
    Text* label = nullptr;

    // The names given here are the keys a file may use; a key not visited is reported as an
    // unknown field. The visitor works on the members by reference, so a value it reads lands
    // straight in the record.
    void Fields(FieldVisitor& v)
    {
        v.Field("i", i);
        v.Field("f", f);
        v.Field("b", b);
        v.Field("s", s);
        v.Field("v2", v2);
        v.Field("v3", v3);
        v.Field("q", q);
        v.Field("c", c);
        v.Field("mode", mode);
        v.Field("inner", inner);
        v.Field("inners", inners);
        v.Field("ints", ints);
        v.Field("fixed", fixed);
        v.Field("grid", grid);
        v.Field("texture", texture);
        v.Field("clip", clip);
        v.Field("material", material);
        v.Field("mesh", mesh);
        v.Field("target", target);
        v.Field("label", label);
    }
};

// A component with references; it notes what its fields held when its creation step ran.
class Probe : public ComponentOf<Probe>
{
public:
    // The text a file puts under "kind" to ask for this component.
    static constexpr const char* kKindName = "ContentTestProbe";
    GameObject* target = nullptr;
    Text* label = nullptr;
    Graphic* graphic = nullptr;
    GameObject* prefab = nullptr;

    int creations = 0;
    bool hadTargetAtCreate = false;
    bool labelWasLiveAtCreate = false;

    // Records the state of the references at the moment of creation, because a check made after
    // loading could not tell whether they were filled in before this step or after it.
    void OnCreate() override
    {
        ++creations;
        hadTargetAtCreate = target != nullptr;
        labelWasLiveAtCreate = IsLive(label);
    }
    // The same list serves loading from a file and copying a tree: the tests below find these
    // pointers set by the loader, then turned to the copy's own objects by Instantiate.
    void Fields(FieldVisitor& v) override
    {
        v.Field("target", target);
        v.Field("label", label);
        v.Field("graphic", graphic);
        v.Field("prefab", prefab);
    }
};

// A game kind that registers itself late, after the engine kinds.
struct Late : ComponentOf<Late>
{
    // EngineAndRegisteredKindsAreMadeByName expects this name to be unknown until it registers the
    // kind itself, so no other test in the program may register it.
    static constexpr const char* kKindName = "ContentTestLate";
};

// Found from the path of this source file as the compiler was given it, so the fixtures are read
// from the source tree and need no copying.
const fs::path kFixtures = fs::path(__FILE__).parent_path() / "content";

// Points the asset folder at the fixtures, so files are named as a game names them.
class ContentFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old value is copied before setenv, which may invalidate the pointer getenv gave.
        // Holding it as an optional keeps a variable that was not set apart from one set to an
        // empty text.
        if (const char* old = std::getenv("DRAGSTRIP_ASSETS"))
            saved = old;
        setenv("DRAGSTRIP_ASSETS", kFixtures.c_str(), 1);
        // Must come before any file is loaded, since a kind that is not registered is refused by
        // name.
        RegisterComponentKind<Probe>();
        // Empty resources are enough: the tests compare pointers found by name and never look
        // inside. One of each type lets a name be right while its type is wrong, as when a texture
        // field names the horn.
        TheResources().Add("ContentTest Stripes", std::make_unique<Texture>());
        TheResources().Add("ContentTest Horn", std::make_unique<AudioClip>());
        TheResources().Add("ContentTest Paint", std::make_unique<Material>());
        TheResources().Add("ContentTest Wheel", std::make_unique<Mesh>());
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so a variable that was unset before must
        // be removed again, not left behind as an empty text.
        if (saved)
            setenv("DRAGSTRIP_ASSETS", saved->c_str(), 1);
        else
            unsetenv("DRAGSTRIP_ASSETS");
    }

    // The panel template, loaded once per process and shared by the tests that need it.
    static GameObject* Panel()
    {
        // A template stays registered under its root's name after the test that loaded it, so a
        // later test in the same process gets the same tree. Tests must therefore leave it
        // unchanged.
        if (GameObject* loaded = TheResources().FindTemplate("ContentTest Panel"))
            return loaded;
        // Reached only when the panel is not registered yet. It needs the asset folder and the
        // Probe kind from SetUp. A failed load gives null, which is why callers assert on the
        // result before using it.
        ContentErrors errors;
        GameObject* panel = LoadTemplate("panel.json", errors);
        EXPECT_TRUE(errors.empty()) << FormatContentErrors(errors);
        return panel;
    }

    std::optional<std::string> saved;
};

std::string Messages(const ContentErrors& errors)
{
    return FormatContentErrors(errors);
}

// Compares rotations, not components: q and -q turn a thing the same way, so the sign of the dot
// product is dropped. Both must have length one. The dot product is then the cosine of half the
// angle between them, so 0.99999 allows a difference of about half a degree.
bool Near(const glm::quat& a, const glm::quat& b)
{
    return std::abs(glm::dot(a, b)) > 0.99999f;
}
}   // namespace

// ---------------------------------------------------------------- records

TEST_F(ContentFiles, RecordTakesEveryFieldType)
{
    // One value for every field of Sample. The colour reads as pairs of hex digits in the order
    // red, green, blue, alpha: FF is 255 and gives 1, 80 is 128 and gives 128/255, 00 gives 0, and
    // the last 80 gives alpha 128/255.
    const json doc = json::parse(R"({
        "i": -42, "f": 2.5, "b": true, "s": "Torque",
        "v2": [1, 2], "v3": [3, 4.5, -6],
        "q": {"euler": [0, 90, 0]},
        "c": "#FF800080",
        "mode": 2,
        "inner": {"count": 3, "label": "in"},
        "inners": [{"count": 1}, {"label": "b"}],
        "ints": [4, 5, 6, 7],
        "fixed": [0.25, 0.5, 0.75],
        "grid": [[1], [], [2, 3]],
        "texture": "ContentTest Stripes", "clip": "ContentTest Horn",
        "material": "ContentTest Paint", "mesh": "ContentTest Wheel",
        "target": "@ContentTest Panel/Name Field",
        "label": "@ContentTest Panel/Name Field/Label"
    })");
    // Loaded before the record, because its "@ContentTest Panel/..." references are looked up
    // among the templates registered by then.
    GameObject* panel = Panel();
    ASSERT_NE(panel, nullptr);
    Sample r;
    ContentErrors errors;
    ASSERT_TRUE(LoadRecord("sample.json", "sample", doc, r, errors)) << Messages(errors);

    EXPECT_EQ(r.i, -42);
    EXPECT_FLOAT_EQ(r.f, 2.5f);
    EXPECT_TRUE(r.b);
    EXPECT_EQ(r.s, "Torque");
    EXPECT_EQ(r.v2, glm::vec2(1, 2));
    EXPECT_EQ(r.v3, glm::vec3(3, 4.5f, -6));
    EXPECT_TRUE(Near(r.q, QuatFromEuler({0, 90, 0})));
    EXPECT_EQ(r.c, (Color{1.0f, 128.0f / 255.0f, 0.0f, 128.0f / 255.0f}));
    EXPECT_EQ(r.mode, Mode::Fast);
    EXPECT_EQ(r.inner.count, 3);
    EXPECT_EQ(r.inner.label, "in");
    // Lists take the file's length: the three defaults shrink to two, the one int grows to four.
    ASSERT_EQ(r.inners.size(), 2u);
    // Each element sets one of its two fields; the other may be left out, as in any record.
    EXPECT_EQ(r.inners[0].count, 1);
    EXPECT_EQ(r.inners[1].label, "b");
    EXPECT_EQ(r.ints, (std::vector<int>{4, 5, 6, 7}));
    EXPECT_FLOAT_EQ(r.fixed[2], 0.75f);
    EXPECT_EQ(r.grid, (std::vector<std::vector<int>>{{1}, {}, {2, 3}}));
    EXPECT_EQ(r.texture, TheResources().Find<Texture>("ContentTest Stripes"));
    EXPECT_EQ(r.clip, TheResources().Find<AudioClip>("ContentTest Horn"));
    EXPECT_EQ(r.material, TheResources().Find<Material>("ContentTest Paint"));
    EXPECT_EQ(r.mesh, TheResources().Find<Mesh>("ContentTest Wheel"));
    // The part after the slash is a path from the template's root, which is not named again. A
    // GameObject field takes the object itself, a Text field the component found on it.
    EXPECT_EQ(r.target, panel->FindDescendant("Name Field"));
    EXPECT_EQ(r.label, panel->FindDescendant("Name Field/Label")->GetComponent<Text>());
}

TEST_F(ContentFiles, RecordKeepsDefaultsOfAbsentFieldsAndReadsLooseForms)
{
    Sample r;
    // Set beforehand, so the null in the file has something to clear; an absent key would have
    // left it alone.
    r.texture = TheResources().Find<Texture>("ContentTest Stripes");
    r.label = reinterpret_cast<Text*>(&r);   // any non-null value; null in the file must clear it
    ContentErrors errors;
    // Files list a rotation as x, y, z, w, so this one is w = 2 alone and scales down to the
    // identity. The glm constructor used in the check takes w first, which is why its 1 stands at
    // the front.
    const json doc =
        json::parse(R"({"i": 3.0, "c": [0, 0.5, 1], "q": [0, 0, 0, 2], "texture": null, "label": null})");
    ASSERT_TRUE(LoadRecord("sample.json", "sample", doc, r, errors)) << Messages(errors);
    EXPECT_EQ(r.i, 3);                               // an integral number is an integer
    EXPECT_EQ(r.c, (Color{0, 0.5f, 1, 1}));          // alpha defaults to opaque
    EXPECT_TRUE(Near(r.q, glm::quat(1, 0, 0, 0)));   // normalised
    EXPECT_EQ(r.texture, nullptr);
    EXPECT_EQ(r.label, nullptr);
    EXPECT_FLOAT_EQ(r.f, 0.5f);   // untouched defaults
    EXPECT_EQ(r.s, "x");
    EXPECT_EQ(r.inners.size(), 3u);
    EXPECT_EQ(r.ints, std::vector<int>{7});
}

TEST_F(ContentFiles, ComponentsLoadAsRecords)
{
    // A component needs no object or world to be filled in: its Fields method is all that
    // LoadRecord uses.
    Text text;
    ContentErrors errors;
    ASSERT_TRUE(LoadRecord("hud.json", "speed",
                           json::parse(R"({"text": "0", "color": "#00FF21", "alignment": 8})"), text, errors))
        << Messages(errors);
    EXPECT_EQ(text.text, "0");
    // Six hex digits leave alpha at 1. The last pair, 21, is 33 in decimal.
    EXPECT_EQ(text.color, (Color{0, 1, 33.0f / 255.0f, 1}));
    EXPECT_EQ(text.alignment, Text::Align::LowerRight);
}

TEST_F(ContentFiles, RecordErrorsNameFileEntryAndField)
{
    ASSERT_NE(Panel(), nullptr);
    // One mistake per document and the single line it must give.
    struct Case
    {
        const char* json;
        const char* message;
    };
    // Where a range matters the values lie beyond the type: 3000000000 is above the largest 32-bit
    // int, 2147483647, and 1e300 is far above the largest float, about 3.4e38. Neither may be
    // wrapped or turned into infinity. A name with no resource and a name of the wrong type get
    // different messages, as do a missing template and a missing object inside a known one.
    const Case cases[] = {
        {R"({"i": 2.5})", "cars.json: carsList[2]: i: expected an integer, found 2.5"},
        {R"({"i": "abc"})", "cars.json: carsList[2]: i: expected an integer, found \"abc\""},
        {R"({"i": 3000000000})", "cars.json: carsList[2]: i: integer out of range, found 3000000000"},
        {R"({"i": -3000000000})", "cars.json: carsList[2]: i: integer out of range, found -3000000000"},
        {R"({"f": true})", "cars.json: carsList[2]: f: expected a number, found true"},
        {R"({"f": 1e300})", "cars.json: carsList[2]: f: number out of range for a float, found 1e+300"},
        {R"({"b": 1})", "cars.json: carsList[2]: b: expected true or false, found 1"},
        {R"({"s": null})", "cars.json: carsList[2]: s: expected a string, found null"},
        {R"({"v2": [1]})", "cars.json: carsList[2]: v2: expected [x, y], found an array"},
        {R"({"v3": [1, "a", 2]})", "cars.json: carsList[2]: v3: expected [x, y, z] of numbers, found \"a\""},
        {R"({"q": [0, 0, 0, 0]})",
         "cars.json: carsList[2]: q: a rotation needs a quaternion of non-zero length"},
        {R"({"q": {"eulr": [1, 2, 3]}})",
         "cars.json: carsList[2]: q: expected [x, y, z, w] or {\"euler\": [x, y, z]}, found an object"},
        {R"({"q": {"euler": [1, 2]}})",
         "cars.json: carsList[2]: q: euler: expected [x, y, z], found an array"},
        {R"({"c": [255, 0, 0, 1]})", "cars.json: carsList[2]: c: colour channels go from 0 to 1, found 255"},
        {R"({"c": "#12345G"})",
         "cars.json: carsList[2]: c: expected [r, g, b, a] from 0 to 1 or \"#RRGGBBAA\", found \"#12345G\""},
        {R"({"mode": "Fast"})", "cars.json: carsList[2]: mode: expected an integer, found \"Fast\""},
        {R"({"inner": 3})", "cars.json: carsList[2]: inner: expected an object, found 3"},
        {R"({"inner": {"cout": 1}})", "cars.json: carsList[2]: inner.cout: unknown field"},
        {R"({"inners": [{}, {"count": "x"}]})",
         "cars.json: carsList[2]: inners[1].count: expected an integer, found \"x\""},
        {R"({"ints": {"a": 1}})", "cars.json: carsList[2]: ints: expected an array, found an object"},
        {R"({"grid": [[1], [2, "x"]]})",
         "cars.json: carsList[2]: grid[1][1]: expected an integer, found \"x\""},
        {R"({"fixed": [1, 2]})", "cars.json: carsList[2]: fixed: expected 3 elements, found 2"},
        {R"({"texture": "nope"})", "cars.json: carsList[2]: texture: no texture named \"nope\""},
        {R"({"texture": "ContentTest Horn"})",
         "cars.json: carsList[2]: texture: \"ContentTest Horn\" is not a texture"},
        {R"({"clip": 5})", "cars.json: carsList[2]: clip: expected the name of an audio clip, found 5"},
        {R"({"target": "#Name Field"})", "cars.json: carsList[2]: target: a \"#\" reference needs an object "
                                         "tree; here only templates can be named "
                                         "(\"@Name/path\")"},
        {R"({"target": "@No Such Template"})",
         "cars.json: carsList[2]: target: no template named \"No Such Template\""},
        {R"({"target": "@ContentTest Panel/Nope"})",
         "cars.json: carsList[2]: target: no object at \"@ContentTest Panel/Nope\""},
        {R"({"target": "scene:Canvas"})",
         "cars.json: carsList[2]: target: \"scene:\" references are allowed in scene files only"},
        {R"({"target": "Canvas"})", "cars.json: carsList[2]: target: expected a reference (\"#path\", "
                                    "\"@Template/path\" or \"scene:Root/path\") "
                                    "or null, found \"Canvas\""},
        {R"({"label": "@ContentTest Panel/Ok Button"})",
         "cars.json: carsList[2]: label: \"@ContentTest Panel/Ok Button\" has no Text"},
        {R"({"prize": 100})", "cars.json: carsList[2]: prize: unknown field"},
    };
    for (const Case& c : cases)
    {
        // A fresh record and error list for each case, so nothing carries over from the one
        // before.
        Sample r;
        ContentErrors errors;
        EXPECT_FALSE(LoadRecord("cars.json", "carsList[2]", json::parse(c.json), r, errors)) << c.json;
        // The whole text is compared, so a second message caused by the same mistake would fail
        // the case too.
        EXPECT_EQ(Messages(errors), std::string(c.message) + "\n") << c.json;
    }
}

TEST_F(ContentFiles, RecordReportsEveryMistakeAndKeepsGoodValues)
{
    Sample r;
    ContentErrors errors;
    // Three mistakes among good values. Parsing stores keys in alphabetical order, "extra" before
    // "i", yet the messages expected below follow the order of Fields, with keys the record does
    // not know coming after its values at each level.
    const json doc =
        json::parse(R"({"i": "two", "s": "kept", "inner": {"count": 9, "lable": "x"}, "extra": 1})");
    EXPECT_FALSE(LoadRecord("sample.json", "sample", doc, r, errors));
    EXPECT_EQ(Messages(errors), "sample.json: sample: i: expected an integer, found \"two\"\n"
                                "sample.json: sample: inner.lable: unknown field\n"
                                "sample.json: sample: extra: unknown field\n");
    EXPECT_EQ(r.i, 1);   // a refused value leaves the field as it was
    EXPECT_EQ(r.s, "kept");
    // Good values are kept even though the load as a whole returns false, also inside a nested
    // record that has a mistake of its own. A caller must go by the result, not by whether fields
    // have changed.
    EXPECT_EQ(r.inner.count, 9);

    ContentErrors notObject;
    // A document that is not an object has no fields to visit, so the message names the entry and
    // no field.
    EXPECT_FALSE(LoadRecord("sample.json", "sample", json::array(), r, notObject));
    EXPECT_EQ(Messages(notObject), "sample.json: sample: expected an object, found an array\n");
}

// ---------------------------------------------------------------- templates

TEST_F(ContentFiles, TemplateBuildsTreeWithForwardAndInternalReferences)
{
    GameObject* panel = Panel();
    ASSERT_NE(panel, nullptr);
    // The load marks the tree as a template and registers it under its root's name, in this case
    // the name Panel() asks for.
    EXPECT_TRUE(panel->IsTemplate());
    EXPECT_EQ(TheResources().FindTemplate("ContentTest Panel"), panel);
    EXPECT_EQ(panel->tag, "Panel");
    EXPECT_EQ(panel->transform.localPosition, glm::vec3(1, 2, 3));
    EXPECT_TRUE(Near(panel->transform.localRotation, QuatFromEuler({0, 90, 0})));
    EXPECT_EQ(panel->transform.localScale, glm::vec3(2));
    // Children keep the order of the file.
    ASSERT_EQ(panel->Children().size(), 3u);
    EXPECT_EQ(panel->Children()[0]->name, "Ok Button");
    EXPECT_EQ(panel->Children()[1]->name, "Name Field");
    EXPECT_EQ(panel->Children()[2]->name, "Back");

    GameObject* ok = panel->FindChild("Ok Button");
    GameObject* field = panel->FindChild("Name Field");
    GameObject* label = panel->FindDescendant("Name Field/Label");
    ASSERT_TRUE(ok && field && label);
    // The child is switched off in the file, and FindChild and FindDescendant still reach it and
    // what lies below it.
    EXPECT_FALSE(field->ActiveSelf());

    // Components in file order, fields applied.
    ASSERT_EQ(ok->Components().size(), 2u);
    Image* image = ok->GetComponent<Image>();
    Button* button = ok->GetComponent<Button>();
    ASSERT_TRUE(image && button);
    // The first component must be the image for the check of file order to mean anything;
    // GetComponent alone would find it in either place.
    EXPECT_EQ(ok->Components()[0].get(), image);
    EXPECT_EQ(image->color, (Color{1, 128.0f / 255.0f, 0, 1}));
    EXPECT_FALSE(button->interactable);
    EXPECT_EQ(button->colors.normalColor, (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(button->colors.fadeDuration, 0.25f);
    // The file leaves this colour out, so it must equal that of a newly made ColorBlock: absent
    // fields keep their defaults inside nested records too.
    EXPECT_FLOAT_EQ(button->colors.pressedColor.r, ColorBlock{}.pressedColor.r);
    EXPECT_EQ(button->targetGraphic, image);   // a component field takes the named object's first match

    // The root's probe names objects written further down the file.
    Probe* probe = panel->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    // The label does not exist yet when the root's components are met in the file, so references
    // can be resolved only after the whole tree is built.
    EXPECT_EQ(probe->target, label);
    EXPECT_EQ(probe->label, label->GetComponent<Text>());
    // The field's type is the base Graphic, and the Image found on the named object satisfies it.
    EXPECT_EQ(probe->graphic, image);
    EXPECT_EQ(probe->creations, 0);   // templates run no entry points

    Probe* back = panel->FindChild("Back")->GetComponent<Probe>();
    ASSERT_NE(back, nullptr);
    // A component's enabled flag is read from the file like a field, whatever its kind; the
    // Probe's own Fields does not list it.
    EXPECT_FALSE(back->enabled);
    EXPECT_EQ(back->target, panel);   // "#" alone is the root

    InputField* input = field->GetComponent<InputField>();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->characterLimit, 12);
    EXPECT_EQ(input->textComponent, label->GetComponent<Text>());
    EXPECT_EQ(input->placeholder, nullptr);
    EXPECT_EQ(label->GetComponent<Text>()->alignment, Text::Align::MiddleCenter);
}

TEST_F(ContentFiles, InstantiatedTemplatePointsIntoTheCopy)
{
    GameObject* panel = Panel();
    ASSERT_NE(panel, nullptr);
    // A world of its own, so the copy and its components go when the test ends and the shared
    // template stays as it was.
    World world;
    // References to objects inside the template must be turned to their counterparts in the copy.
    // Otherwise a button made from a template would act on the template's image, which all its
    // other copies share.
    GameObject* copy = world.Instantiate(*panel);
    ASSERT_NE(copy, panel);
    GameObject* label = copy->FindDescendant("Name Field/Label");
    GameObject* ok = copy->FindChild("Ok Button");
    ASSERT_TRUE(label && ok);

    Probe* probe = copy->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->target, label);
    EXPECT_EQ(probe->label, label->GetComponent<Text>());
    EXPECT_EQ(probe->graphic, ok->GetComponent<Image>());
    EXPECT_EQ(ok->GetComponent<Button>()->targetGraphic, ok->GetComponent<Image>());
    EXPECT_EQ(copy->FindChild("Name Field")->GetComponent<InputField>()->textComponent,
              label->GetComponent<Text>());
    // A reference to the root is turned to the copy's root as well, not just those to objects
    // below it.
    EXPECT_EQ(copy->FindChild("Back")->GetComponent<Probe>()->target, copy);
    // The copy's creation step saw its references already pointing into the copy.
    EXPECT_EQ(probe->creations, 1);
    EXPECT_TRUE(probe->labelWasLiveAtCreate);
}

TEST_F(ContentFiles, RefusedTemplateIsNotRegisteredAndBuildsNothing)
{
    // Counted beforehand, because a tree left half built among the templates would not show in a
    // search by name.
    const size_t templatesBefore = Templates().All().size();
    ContentErrors errors;
    EXPECT_EQ(LoadTemplate("typo.json", errors), nullptr);
    // The tree's shape is checked before the components' fields, a record's values before its unknown keys.
    EXPECT_EQ(Messages(errors),
              "typo.json: ContentTest Typo/Child: postion: unknown field\n"
              "typo.json: ContentTest Typo/Child: components[0].kind: unknown component kind "
              "\"Buton\"\n"
              "typo.json: ContentTest Typo: Text.fontSize: expected an integer, found \"big\"\n"
              "typo.json: ContentTest Typo: Text.colour: unknown field\n");
    EXPECT_EQ(TheResources().FindTemplate("ContentTest Typo"), nullptr);
    // A refused file must leave no trace, so that a corrected one can be loaded under the same
    // name.
    EXPECT_EQ(Templates().All().size(), templatesBefore);
}

TEST_F(ContentFiles, FileErrorsNameTheFile)
{
    // Each failure gets its own list, since the loaders add to the list they are given and do not
    // empty it.
    ContentErrors syntax;
    // A syntax error stops the reading, so there is one message, with the place in the file in
    // place of an object's path.
    EXPECT_EQ(LoadTemplate("broken.json", syntax), nullptr);
    EXPECT_EQ(Messages(syntax),
              "broken.json: invalid JSON at line 8, column 37: syntax error while parsing object - "
              "unexpected string literal; expected '}'\n");

    ContentErrors missing;
    EXPECT_EQ(LoadTemplate("no-such-file.json", missing), nullptr);
    EXPECT_EQ(Messages(missing),
              "no-such-file.json: cannot read the file " + (kFixtures / "no-such-file.json").string() + "\n");

    World world;
    ContentErrors sceneMissing;
    EXPECT_FALSE(LoadSceneFile("no-such-scene.json", world, sceneMissing));
    EXPECT_EQ(sceneMissing.size(), 1u);
}

TEST(ContentTrees, TreeErrorsNameTheObjectPath)
{
    // These tests do not use the fixture, so the kind is registered here. Their documents are
    // given as text and need no asset folder.
    RegisterComponentKind<Probe>();
    struct Case
    {
        const char* json;
        const char* message;
    };
    // Until an object's name is known the message can give just its place, as in Root/children[0];
    // once it is known the path is made of names, as in Root/Label. A component is named by its
    // list index while its kind is in doubt and by its kind afterwards.
    const Case cases[] = {
        {R"([])", "tree.json: expected an object, found an array"},
        {R"({"components": []})", "tree.json: name: missing; every object needs a name"},
        {R"({"name": 7})", "tree.json: name: expected a string, found 7"},
        {R"({"name": "a/b"})",
         "tree.json: name: a name cannot hold \"/\" (it separates the names of a path)"},
        {R"({"name": "Root", "children": [{"tag": "x"}]})",
         "tree.json: Root/children[0]: name: missing; every object needs a name"},
        {R"({"name": "Root", "children": [3]})", "tree.json: Root/children[0]: expected an object, found 3"},
        {R"({"name": "Root", "children": {}})",
         "tree.json: Root: children: expected an array, found an object"},
        {R"({"name": "Root", "postion": [0, 0, 0]})", "tree.json: Root: postion: unknown field"},
        {R"({"name": "Root", "position": [0, 0]})",
         "tree.json: Root: position: expected [x, y, z], found an array"},
        {R"({"name": "Root", "rotation": "up"})",
         "tree.json: Root: rotation: expected [x, y, z, w] or {\"euler\": [x, y, z]}, found \"up\""},
        {R"({"name": "Root", "active": "yes"})",
         "tree.json: Root: active: expected true or false, found \"yes\""},
        {R"({"name": "Root", "tag": 1})", "tree.json: Root: tag: expected a string, found 1"},
        {R"({"name": "Root", "components": [{"kind": "Buton"}]})",
         "tree.json: Root: components[0].kind: unknown component kind \"Buton\""},
        {R"({"name": "Root", "components": [{"text": "x"}]})",
         "tree.json: Root: components[0].kind: missing; every component needs its kind"},
        {R"({"name": "Root", "components": [null]})",
         "tree.json: Root: components[0]: expected an object, found null"},
        {R"({"name": "Root", "components": [{"kind": "Text", "enabled": 0}]})",
         "tree.json: Root: Text.enabled: expected true or false, found 0"},
        {R"({"name": "Root", "children": [{"name": "Label", "components": [{"kind": "Text", "fontSize": "big"}]}]})",
         "tree.json: Root/Label: Text.fontSize: expected an integer, found \"big\""},
        {R"({"name": "Root", "components": [{"kind": "Button", "colors": {"normalColour": [1, 1, 1, 1]}}]})",
         "tree.json: Root: Button.colors.normalColour: unknown field"},
        {R"({"name": "Root", "components": [{"kind": "Button", "targetGraphic": "#Missing"}]})",
         "tree.json: Root: Button.targetGraphic: no object at \"#Missing\""},
        {R"({"name": "Root", "components": [{"kind": "ContentTestProbe", "label": "#"}]})",
         "tree.json: Root: ContentTestProbe.label: \"#\" has no Text"},
        {R"({"name": "Root", "components": [{"kind": "Button", "targetGraphic": "#"}]})",
         "tree.json: Root: Button.targetGraphic: \"#\" has no Image, RawImage, Shape or Text"},
        {R"({"name": "Root", "components": [{"kind": "ContentTestProbe", "target": "scene:Root"}]})",
         "tree.json: Root: ContentTestProbe.target: \"scene:\" references are allowed in scene files only"},
        {R"({"name": "Root", "components": [{"kind": "MeshRenderer", "mesh": "ContentTest No Mesh"}]})",
         "tree.json: Root: MeshRenderer.mesh: no mesh named \"ContentTest No Mesh\""},
        {R"({"name": "Root", "components": [{"kind": "Dropdown", "options": ["a", 2]}]})",
         "tree.json: Root: Dropdown.options[1]: expected a string, found 2"},
    };
    for (const Case& c : cases)
    {
        ContentErrors errors;
        EXPECT_EQ(LoadTemplateText(c.json, "tree.json", errors), nullptr) << c.json;
        EXPECT_EQ(Messages(errors), std::string(c.message) + "\n") << c.json;
    }
}

TEST(ContentTrees, TooDeepTreeIsRefused)
{
    // One level past the limit.
    std::string text = R"({"name": "n0")";
    // Adds n1 to n65 below n0, a chain of 66 objects. Every pass opens an object and the array
    // around it, so the next loop must close both, innermost first, and the last brace closes n0.
    for (int i = 1; i <= 65; ++i)
        text += R"(, "children": [{"name": "n)" + std::to_string(i) + "\"";
    for (int i = 1; i <= 65; ++i)
        text += "}]";
    text += "}";
    ContentErrors errors;
    EXPECT_EQ(LoadTemplateText(text, "deep.json", errors), nullptr);
    ASSERT_EQ(errors.size(), 1u) << Messages(errors);
    // Further objects below the one refused give no message of their own, which keeps the list at
    // one.
    EXPECT_EQ(errors[0].message, "objects nest deeper than 64 levels");
    // The entry is the path down to the object that went too deep. Its start is enough to show
    // that it is built from names.
    EXPECT_EQ(errors[0].entry.substr(0, 6), "n0/n1/");
}

TEST(ContentTrees, NothingCrashesOnGarbage)
{
    RegisterComponentKind<Probe>();
    // Broken syntax, wrong shapes and odd references, none of which may crash a loader. Some are
    // valid JSON with the wrong meaning, such as an empty path after "@". The text with a zero
    // byte in it is given its length of 15, as it would otherwise end at that byte.
    std::vector<std::string> inputs = {
        "",
        "null",
        "[]",
        "{",
        "}",
        "\xff\xfe\x00\x01",
        std::string("{\"name\": \"a\0b\"}", 15),
        R"({"name": "x", "name": "y"})",
        R"({"name": "x", "components": [{"kind": "Text", "text": "\ud800"}]})",
        R"({"name": "x", "components": [{"kind": "Text", "fontSize": 1e999}]})",
        R"({"name": "x", "components": [{"kind": "Dropdown", "options": [[[[[]]]]]}]})",
        R"({"name": "x", "components": [{"kind": "ContentTestProbe", "target": "@"}]})",
        R"({"name": "x", "components": [{"kind": "ContentTestProbe", "target": "#/"}]})",
        R"({"name": "x", "components": [{"kind": "ContentTestProbe", "target": "@/"}]})",
        R"({"name": "x", "components": [{"kind": "ContentTestProbe", "target": "scene:"}]})",
        R"({"objects": [null, 1, "x", {"components": [null]}, {"name": "", "children": [{"name": ""}]}]})",
        R"({"objects": {"name": "x"}})",
        std::string(50000, '[') + std::string(50000, ']'),
        "{\"name\": \"x\", \"children\": " + std::string(50000, '[') + std::string(50000, ']') + "}",
    };
    // A valid file with bytes knocked out or changed, the way a damaged copy would look.
    const std::string valid =
        R"({"name": "R", "components": [{"kind": "Button", "targetGraphic": "#I"}], "children": [{"name": "I", )"
        R"("components": [{"kind": "Image", "color": [1, 0, 0, 1]}, {"kind": "ContentTestProbe", "target": "#"}]}]})";
    // A fixed seed gives the same 300 damaged texts in every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int n = 0; n < 300; ++n)
    {
        std::string damaged = valid;
        const size_t at = random() % damaged.size();
        // Odd rounds cut out one to eight bytes, or fewer near the end, where erase stops at the
        // last one. Even rounds overwrite one byte, mostly with characters that mean something in
        // JSON or in a reference.
        if (n % 2)
            damaged.erase(at, 1 + random() % 8);
        else
            damaged[at] = "{}[]\",:#@/0 ax"[random() % 15];
        inputs.push_back(damaged);
    }
    World world;
    for (const std::string& text : inputs)
    {
        ContentErrors errors;
        // Damage may leave a text valid, so either outcome is accepted. What must hold is that a
        // template comes with no errors and that null comes with at least one.
        if (LoadTemplateText(text, "garbage.json", errors) != nullptr)
            EXPECT_TRUE(errors.empty());
        else
            EXPECT_FALSE(errors.empty()) << text.substr(0, 200);
        ContentErrors sceneErrors;
        // The result is ignored: what counts is that the call returns. The one world is used for
        // all the texts, so whatever a loaded scene adds stays there for the next.
        LoadSceneText(text, "garbage.json", world, sceneErrors);
        Sample r;
        ContentErrors recordErrors;
        // With exceptions turned off, a text that does not parse becomes a discarded value.
        // LoadRecord must cope with that as well as with a value of the wrong type.
        const json doc = json::parse(text, nullptr, false);
        LoadRecord("garbage.json", "entry", doc, r, recordErrors);
    }
}

TEST(ContentTrees, ErrorFloodIsCut)
{
    json doc = json::object();
    // None of the 500 keys is a field of Sample, so each would earn a message.
    for (int i = 0; i < 500; ++i)
        doc["k" + std::to_string(i)] = i;
    Sample r;
    ContentErrors errors;
    EXPECT_FALSE(LoadRecord("flood.json", "entry", doc, r, errors));
    // The first 100 messages are kept and one more says that the rest were dropped, which makes
    // 101.
    ASSERT_EQ(errors.size(), 101u);
    // The closing message belongs to the file as a whole, so it names no entry.
    EXPECT_EQ(FormatContentError(errors.back()), "flood.json: too many errors; the rest are left out");
}

// ---------------------------------------------------------------- scenes

TEST_F(ContentFiles, SceneFileBuildsIntoTheWorldWithCrossTreeReferences)
{
    // The scene refers to this template, so it must be registered before the scene is read.
    GameObject* panel = Panel();
    ASSERT_NE(panel, nullptr);
    World world;
    ContentErrors errors;
    bool loaded = false;
    // The load runs inside the scene's build function, as it does in a game, so that creation
    // steps can wait until the build is over. The lambda holds references to locals, which is
    // sound because LoadSceneNow runs it before returning.
    world.SetBuildList({SceneDef{"Content", [&]
                                 {
                                     loaded = LoadSceneFile("scene.json", world, errors);
                                 }}});
    world.LoadSceneNow(0);
    // Checked first, since none of the objects looked up below would exist after a refused load.
    ASSERT_TRUE(loaded) << Messages(errors);
    EXPECT_TRUE(errors.empty());

    GameObject* controller = world.Find("Controller");
    GameObject* canvas = world.Find("Canvas");
    ASSERT_TRUE(controller && canvas);
    // The same kind of tree as in a template file, but built as live objects of the world.
    EXPECT_FALSE(controller->IsTemplate());
    EXPECT_EQ(world.FindWithTag("GameController"), controller);
    GameObject* start = canvas->FindChild("Start");
    ASSERT_NE(start, nullptr);

    // The first tree names objects of the second (a forward reference) and of a template.
    Probe* probe = controller->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->target, start);
    EXPECT_EQ(probe->label, start->FindChild("Caption")->GetComponent<Text>());
    // A reference to a template gives the template's own object, ready to be instantiated later;
    // no copy is made for the scene.
    EXPECT_EQ(probe->prefab, panel->FindChild("Ok Button"));
    // A button naming its own object takes the image listed after it.
    EXPECT_EQ(start->GetComponent<Button>()->targetGraphic, start->GetComponent<Image>());
    // Creation steps ran once the whole scene was built, with the fields filled in.
    EXPECT_EQ(probe->creations, 1);
    // The target lies in a later tree of the file, so creating the objects one by one, each with
    // its creation step at once, would have found it null here.
    EXPECT_TRUE(probe->hadTargetAtCreate);
    EXPECT_TRUE(probe->labelWasLiveAtCreate);
}

TEST_F(ContentFiles, SceneReferencesReachObjectsTheSceneCodeMade)
{
    World world;
    ContentErrors errors;
    bool loaded = false;
    const char* text =
        R"({"objects": [{"name": "Car", "components": [{"kind": "ContentTestProbe", "target": "scene:Road/Finish"}]}]})";
    // Code and file build one scene together. The road is made before the file is read, so
    // "scene:Road/Finish" can be found among the objects already in the world.
    world.SetBuildList({SceneDef{"Race", [&]
                                 {
                                     GameObject* road = world.CreateObject("Road");
                                     world.CreateObject("Finish", road);
                                     loaded = LoadSceneText(text, "race.json", world, errors);
                                 }}});
    world.LoadSceneNow(0);
    ASSERT_TRUE(loaded) << Messages(errors);
    EXPECT_EQ(world.Find("Car")->GetComponent<Probe>()->target, world.Find("Finish"));
}

TEST_F(ContentFiles, RefusedSceneCreatesNothing)
{
    World world;
    // Counted after the world is made and compared after every case, so leftovers of one refused
    // scene could not be hidden by the next.
    const size_t before = world.Objects().size();
    struct Case
    {
        const char* json;
        const char* message;
    };
    // The first case names an object B that is in the file but has no child C, the second a root Z
    // that is nowhere; the messages differ so that a designer can tell a wrong path from a wrong
    // root. In the fourth the misspelt key and the missing one it causes are both reported.
    const Case cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"kind": "ContentTestProbe", "target": "scene:B/C"}]},
                         {"name": "B"}]})",
         "level.json: A: ContentTestProbe.target: no object at \"scene:B/C\""},
        {R"({"objects": [{"name": "A", "components": [{"kind": "ContentTestProbe", "target": "scene:Z"}]}]})",
         "level.json: A: ContentTestProbe.target: no scene object named \"Z\""},
        {R"({"objects": [{"name": "A"}], "lights": []})", "level.json: lights: unknown field"},
        {R"({"object": []})",
         "level.json: object: unknown field\nlevel.json: objects: missing; a scene file lists its objects"},
        {R"({"objects": 1})", "level.json: objects: expected an array, found 1"},
        {R"([1])", "level.json: expected an object {\"objects\": [...]}, found an array"},
        {R"({"objects": [{"name": "A"}, 5]})", "level.json: objects[1]: expected an object, found 5"},
    };
    for (const Case& c : cases)
    {
        ContentErrors errors;
        EXPECT_FALSE(LoadSceneText(c.json, "level.json", world, errors)) << c.json;
        EXPECT_EQ(Messages(errors), std::string(c.message) + "\n") << c.json;
        // Object A is correct in most of these files, yet it must not appear: the file is judged
        // as a whole before anything joins the world.
        EXPECT_EQ(world.Objects().size(), before) << c.json;
    }
}

// ---------------------------------------------------------------- kinds and paths

TEST(ContentKinds, EngineAndRegisteredKindsAreMadeByName)
{
    // Called here so that this test can run alone, without an earlier load having registered the
    // engine's kinds.
    RegisterEngineKinds();
    for (const char* kind : {"Camera", "MeshRenderer", "Light", "AudioSource", "RectTransform", "Image",
                             "RawImage", "Text", "Button", "InputField", "Dropdown", "EventTrigger"})
    {
        std::unique_ptr<Component> c = MakeComponent(kind);
        ASSERT_NE(c, nullptr) << kind;
        // The name a kind is registered under must be the one it reports itself, because error
        // messages are written with the latter.
        EXPECT_STREQ(c->KindName(), kind);
    }
    // An unknown name gives null, leaving it to the caller to report it.
    EXPECT_EQ(MakeComponent("NoSuchKind"), nullptr);
    // Has to stand before the registration below, which cannot be undone within this process as
    // far as the test goes.
    EXPECT_FALSE(IsComponentKindRegistered("ContentTestLate"));

    RegisterComponentKind<Late>();
    EXPECT_TRUE(IsComponentKindRegistered("ContentTestLate"));
    // The component made here lives until the end of the whole statement, so the pointer is still
    // good when it is compared.
    EXPECT_NE(dynamic_cast<Late*>(MakeComponent("ContentTestLate").get()), nullptr);
}

TEST(ContentPaths, AssetsDirFollowsTheEnvironmentThenTheSourceTree)
{
    // Kept as in the fixture: the variable is changed four times below and must end as it began,
    // whether set or not.
    std::optional<std::string> saved;
    if (const char* old = std::getenv("DRAGSTRIP_ASSETS"))
        saved = old;

    // The folder need not exist: the paths are put together as text and nothing is opened.
    setenv("DRAGSTRIP_ASSETS", "/opt/race/assets", 1);
    EXPECT_EQ(AssetsDir(), "/opt/race/assets");
    EXPECT_EQ(AssetPath("ui/panel.json"), "/opt/race/assets/ui/panel.json");
    // An absolute path is returned as it is, which lets tests read files outside the asset folder.
    EXPECT_EQ(AssetPath("/abs/file.json"), "/abs/file.json");

    // The test program lives in the build tree, which has no installed share/dragstrip beside it.
    unsetenv("DRAGSTRIP_ASSETS");
    EXPECT_EQ(AssetsDir(), DRAGSTRIP_SOURCE_ASSETS_DIR);
    // An empty value counts as not set. Taken literally it would make asset paths relative to
    // nothing.
    setenv("DRAGSTRIP_ASSETS", "", 1);
    EXPECT_EQ(AssetsDir(), DRAGSTRIP_SOURCE_ASSETS_DIR);

    if (saved)
        setenv("DRAGSTRIP_ASSETS", saved->c_str(), 1);
    else
        unsetenv("DRAGSTRIP_ASSETS");
}

// ---------------------------------------------------------------- ranges

namespace
{
// A record with a range of its own, to show that ranges are found and enforced inside nested
// records, lists and arrays.
struct RangedInner
{
    float share = 0.5f;
    void Fields(FieldVisitor& v) { v.Field("share", share, {0, 1}); }
};

// A record whose numbers state their ranges, one of each kind the visitor takes.
struct Ranged
{
    int whole = 5;
    float number = 1.0f;
    glm::vec2 pair{0.0f};
    glm::vec3 triple{0.0f};
    Mode mode = Mode::Off;
    int price = 10;
    int plain = 0;
    RangedInner inner;
    std::vector<RangedInner> inners;
    // Two elements, so that a listing of ranges that went through the array would show the field
    // twice.
    RangedInner fixed[2];

    // The pair after a field is its lowest and highest value, both allowed. For a vector it holds
    // for each component. The price adds a rule in words, which goes into its message, and the
    // plain field has no range at all.
    void Fields(FieldVisitor& v)
    {
        v.Field("whole", whole, {0, 10});
        v.Field("number", number, {0.1, 2});
        v.Field("pair", pair, {-180, 180});
        v.Field("triple", triple, {-1, 1});
        // Without this a number such as 3 would be stored as a Mode that has no name.
        v.Field("mode", mode, Between(Mode::Off, Mode::Fast));
        v.Field("price", price, {0, 100, "a price is 0 or more"});
        v.Field("plain", plain);
        v.Field("inner", inner);
        v.Field("inners", inners);
        v.Field("fixed", fixed);
    }
};
}   // namespace

TEST(ContentRanges, TheEndsOfARangeAreTakenAndValuesBeyondAreRefusedNamingTheField)
{
    struct Case
    {
        const char* json;
        const char* message;   // "" when the value is taken
    };
    // The two documents at the top sit on the ends of the ranges, where a comparison that is too
    // strict would show; 0.1 is a harder one, since it has no exact binary form. The refused
    // values start one step beyond, -1 and 11 for a range of 0 to 10. The smallest int is taken by
    // the field without a range.
    const Case cases[] = {
        {R"({"whole": 0, "number": 0.1, "pair": [-180, 180], "triple": [-1, 0, 1], "mode": 2, "price": 100})",
         ""},
        {R"({"whole": 10, "number": 2, "inner": {"share": 1}, "inners": [{"share": 0}]})", ""},
        {R"({"whole": -1})", "entry: whole: expected a whole number from 0 to 10, found -1"},
        {R"({"whole": 11})", "entry: whole: expected a whole number from 0 to 10, found 11"},
        {R"({"whole": 2147483647})", "entry: whole: expected a whole number from 0 to 10, found 2147483647"},
        {R"({"number": 0})", "entry: number: expected a number from 0.1 to 2, found 0"},
        {R"({"number": 1e-6})", "entry: number: expected a number from 0.1 to 2, found 1e-06"},
        {R"({"number": -3e38})", "entry: number: expected a number from 0.1 to 2, found -3e+38"},
        {R"({"pair": [0, 3e38]})", "entry: pair: expected numbers from -180 to 180, found 3e+38"},
        {R"({"triple": [0, -1.5, 0]})", "entry: triple: expected numbers from -1 to 1, found -1.5"},
        {R"({"mode": 3})", "entry: mode: expected a whole number from 0 to 2, found 3"},
        {R"({"mode": -1})", "entry: mode: expected a whole number from 0 to 2, found -1"},
        {R"({"price": -10})", "entry: price: -10; a price is 0 or more (0 to 100)"},
        {R"({"inner": {"share": 1.5}})", "entry: inner.share: expected a number from 0 to 1, found 1.5"},
        {R"({"inners": [{"share": 0}, {"share": -0.5}]})",
         "entry: inners[1].share: expected a number from 0 to 1, found -0.5"},
        {R"({"fixed": [{"share": 2}, {"share": 0}]})",
         "entry: fixed[0].share: expected a number from 0 to 1, found 2"},
        // A field without a range takes any number of its type.
        {R"({"plain": -2147483648})", ""},
    };
    for (const Case& c : cases)
    {
        Ranged r;
        ContentErrors errors;
        const bool loaded = LoadRecord("ranged.json", "entry", json::parse(c.json), r, errors);
        // An empty message marks a value that must be taken, so there is no error text to compare.
        if (*c.message == '\0')
        {
            EXPECT_TRUE(loaded) << c.json << "\n" << Messages(errors);
            continue;
        }
        EXPECT_FALSE(loaded) << c.json;
        EXPECT_EQ(Messages(errors), "ranged.json: " + std::string(c.message) + "\n") << c.json;
    }

    // A refused value leaves the field as it was.
    Ranged r;
    ContentErrors errors;
    LoadRecord("ranged.json", "entry",
               json::parse(R"({"whole": 99, "number": 7, "pair": [1, 999], "mode": 9})"), r, errors);
    // One message per refused field, four in all, although the pair and the others are refused for
    // different values.
    EXPECT_EQ(errors.size(), 4u) << Messages(errors);
    EXPECT_EQ(r.whole, 5);
    EXPECT_EQ(r.number, 1.0f);
    // The 1 was within range, but a vector is taken whole or not at all, so the first component
    // keeps its 0 too.
    EXPECT_EQ(r.pair, glm::vec2(0.0f));
    EXPECT_EQ(r.mode, Mode::Off);
}

TEST(ContentRanges, RangedFieldsListsEveryRangeOnceWithItsPath)
{
    Ranged r;
    // Runs the record's own Fields with a visitor that collects ranges, so the list cannot drift
    // from what loading enforces. No file is read.
    const std::vector<RangedField> fields = RangedFields([&r](FieldVisitor& v) { r.Fields(v); });
    std::vector<std::string> rows;
    // Each row is the path, the range, the number of the field's kind and the rule if there is
    // one. A rule may be null, which must not reach the string constructor.
    for (const RangedField& f : fields)
        rows.push_back(f.path + " " + DescribeRange(f.range) + " " + std::to_string(int(f.kind)) +
                       (f.range.rule ? std::string(" ") + f.range.rule : ""));
    // The mode is listed with the same kind as a whole number, and both vectors share a kind. The
    // plain field has no row. The inners list is empty here and the fixed array has two elements,
    // yet both give a single row with [] in place of an index.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "whole 0 to 10 0",
                        "number 0.1 to 2 1",
                        "pair -180 to 180 2",
                        "triple -1 to 1 2",
                        "mode 0 to 2 0",
                        "price 0 to 100 0 a price is 0 or more",
                        "inner.share 0 to 1 1",
                        "inners[].share 0 to 1 1",
                        "fixed[].share 0 to 1 1",
                    }));
}

TEST(ContentRanges, AnObjectsPlacementIsHeldToItsRange)
{
    struct Case
    {
        const char* json;
        const char* message;
    };
    // Limits on placement hold for a tree's objects whatever their components are. The last case
    // shows that a child is checked as the root is and named by its path; its value is just one
    // beyond the limit.
    const Case cases[] = {
        {R"({"name": "R", "position": [0, 1000000, 0]})",
         "tree.json: R: position: expected numbers from -100000 to 100000, found 1000000"},
        {R"({"name": "R", "scale": [1, 1, -3e38]})",
         "tree.json: R: scale: expected numbers from -1000 to 1000, found -3e+38"},
        {R"({"name": "R", "rotation": {"euler": [0, 720, 0]}})",
         "tree.json: R: rotation: euler: expected numbers from -360 to 360, found 720"},
        {R"({"name": "R", "children": [{"name": "C", "position": [-100001, 0, 0]}]})",
         "tree.json: R/C: position: expected numbers from -100000 to 100000, found -100001"},
    };
    for (const Case& c : cases)
    {
        ContentErrors errors;
        EXPECT_EQ(LoadTemplateText(c.json, "tree.json", errors), nullptr) << c.json;
        EXPECT_EQ(Messages(errors), std::string(c.message) + "\n") << c.json;
    }
    ContentErrors errors;
    // All three at the ends of their ranges, which must be taken. A scale of 0 is within range as
    // well.
    EXPECT_NE(LoadTemplateText(R"({"name": "ContentTest Placed", "position": [-100000, 0, 100000],
                                   "scale": [-1000, 0, 1000], "rotation": {"euler": [-360, 0, 360]}})",
                               "tree.json", errors),
              nullptr)
        << Messages(errors);
}

// ---------------------------------------------------------------- limits

namespace
{
// Gives arrays inside one another: a depth of 2 is [[]].
std::string Nested(size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

// The limit is written out here, so changing kMaxContentNesting means changing this text as well.
std::string NestingMessage(const std::string& file)
{
    return file + ": arrays and objects nest more than 256 levels deep; a content file nests at most 256\n";
}
}   // namespace

TEST(ContentLimits, NestingDeeperThanTheLimitIsRefusedBeforeAnyOfItIsBuilt)
{
    json doc;
    ContentErrors errors;
    // Exactly at the limit is still read. It leaves the error list empty, so the one message
    // checked below comes from the deeper text.
    EXPECT_TRUE(ParseContent(Nested(kMaxContentNesting), "deep.json", doc, errors)) << Messages(errors);
    EXPECT_FALSE(ParseContent(Nested(kMaxContentNesting + 1), "deep.json", doc, errors));
    EXPECT_EQ(Messages(errors), NestingMessage("deep.json"));
    // The array read just before must be gone too: after a refusal the caller finds null and not
    // an old document.
    EXPECT_TRUE(doc.is_null());

    // Far past the limit, where building and then copying the document would overflow the stack,
    // in every place a loader reads: a record's field, a component's, a tree, a scene.
    const std::string deep = Nested(150000);
    // The last text nests objects instead of arrays, so it shows that both count towards the
    // depth.
    const std::string texts[] = {
        deep,
        R"({"name": "R", "components": [{"kind": "Text", "text": )" + deep + "}]}",
        R"({"name": "R", "children": [{"name": "C", "tag": )" + deep + "}]}",
        R"({"objects": [{"name": "A", "position": )" + deep + "}]}",
        []
        {
            // Writes {"a": 150000 times, then a 0 as the innermost value, then as many closing
            // braces.
            std::string objects;
            for (int i = 0; i < 150000; ++i)
                objects += "{\"a\": ";
            return objects + "0" + std::string(150000, '}');
        }(),
    };
    World world;
    for (const std::string& text : texts)
    {
        // Both loaders get every text, though a scene has the wrong shape for a template and the
        // reverse. The expected message is the same, so depth is checked before shape.
        ContentErrors templateErrors, sceneErrors;
        EXPECT_EQ(LoadTemplateText(text, "deep.json", templateErrors), nullptr);
        EXPECT_FALSE(LoadSceneText(text, "deep.json", world, sceneErrors));
        // Just the start of the text is printed on failure, since the whole is at least 300000
        // characters long.
        EXPECT_EQ(Messages(templateErrors), NestingMessage("deep.json")) << text.substr(0, 60);
        EXPECT_EQ(Messages(sceneErrors), NestingMessage("deep.json")) << text.substr(0, 60);
    }
}

TEST(ContentLimits, ListsLongerThanTheLimitAreRefusedNamingTheList)
{
    // Repeats an element with commas between: list(3, "1") gives [1,1,1]. The first element gets
    // no comma before it.
    const auto list = [](size_t n, const std::string& element)
    {
        std::string text = "[";
        for (size_t i = 0; i < n; ++i)
            text += (i ? "," : "") + element;
        return text + "]";
    };
    // A record's list of the greatest length is read; one more element is refused.
    Sample r;
    ContentErrors errors;
    EXPECT_TRUE(LoadRecord("list.json", "entry",
                           json::parse("{\"ints\": " + list(kMaxContentListLength, "1") + "}"), r, errors))
        << Messages(errors);
    EXPECT_EQ(r.ints.size(), kMaxContentListLength);
    // Uses the other list, so the record still has its three defaults to lose. The elements are
    // empty objects, valid in themselves, which leaves the length as the sole mistake.
    EXPECT_FALSE(LoadRecord("list.json", "entry",
                            json::parse("{\"inners\": " + list(kMaxContentListLength + 1, "{}") + "}"), r,
                            errors));
    EXPECT_EQ(Messages(errors), "list.json: entry: inners: 1001 elements; a list holds at most 1000\n");
    EXPECT_EQ(r.inners.size(), 3u) << "a refused list is left as it was";

    struct Case
    {
        std::string json;
        const char* message;
    };
    // The same limit holds for the lists that make up a tree and for a list inside a component.
    // Their elements are all valid, so the length is the only thing to report.
    const Case cases[] = {
        {R"({"name": "R", "children": )" + list(1001, R"({"name": "c"})") + "}",
         "list.json: R: children: 1001 elements; a list holds at most 1000"},
        {R"({"name": "R", "components": )" + list(1001, R"({"kind": "Text"})") + "}",
         "list.json: R: components: 1001 elements; a list holds at most 1000"},
        {R"({"name": "R", "components": [{"kind": "Dropdown", "options": )" + list(1001, "\"o\"") + "}]}",
         "list.json: R: Dropdown.options: 1001 elements; a list holds at most 1000"},
    };
    for (const Case& c : cases)
    {
        ContentErrors treeErrors;
        EXPECT_EQ(LoadTemplateText(c.json, "list.json", treeErrors), nullptr);
        EXPECT_EQ(Messages(treeErrors), std::string(c.message) + "\n");
    }
    World world;
    ContentErrors sceneErrors;
    // The outermost list of a scene has no object above it, so the message goes from the file
    // straight to the list's name.
    EXPECT_FALSE(LoadSceneText("{\"objects\": " + list(1001, R"({"name": "o"})") + "}", "list.json", world,
                               sceneErrors));
    EXPECT_EQ(Messages(sceneErrors), "list.json: objects: 1001 elements; a list holds at most 1000\n");
}

TEST(ContentLimits, AFileOfMoreObjectsThanTheLimitIsRefusedOnce)
{
    // 1 + 100 * 101 objects: the root's last child is the first past the limit.
    json root = {{"name", "R"}, {"children", json::array()}};
    // A hundred children of a hundred each keeps every list well under its own limit of 1000, so
    // the total is what is refused. The root and the first 99 children with theirs make 1 + 99 *
    // 101 = 10000, which puts c99 at 10001.
    for (int i = 0; i < 100; ++i)
    {
        json child = {{"name", "c" + std::to_string(i)}, {"children", json::array()}};
        for (int k = 0; k < 100; ++k)
            child["children"].push_back({{"name", "g"}});
        root["children"].push_back(child);
    }
    ContentErrors errors;
    EXPECT_EQ(LoadTemplateText(root.dump(), "many.json", errors), nullptr);
    // The 100 objects under c99 are past the limit too but add no messages.
    EXPECT_EQ(Messages(errors), "many.json: R/children[99]: more than 10000 objects; a template or scene "
                                "file holds at most 10000\n");
}

TEST(ContentLimits, OnlyARegularFileOfAtMostTheLimitIsRead)
{
    const ScratchDir scratch("dragstrip-content-files");
    const fs::path fifo = scratch.path / "fifo.json";
    // Opening a named pipe for reading normally waits for a writer, and none ever comes here, so a
    // loader that opened it plainly would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path zero = scratch.path / "zero.json";
    // The link leads to a device that never ends, so reading until the end would not stop. It also
    // shows that a link is judged by what it points to.
    fs::create_symlink("/dev/zero", zero);
    const fs::path directory = scratch.path / "directory.json";
    fs::create_directory(directory);
    const fs::path dangling = scratch.path / "dangling.json";
    // The target is never created, so the link exists while the file does not.
    fs::create_symlink(scratch.path / "nowhere.json", dangling);
    const fs::path largest = scratch.path / "largest.json";
    // The two braces and the spaces add up to exactly the limit. Spaces after a document are
    // allowed in JSON, so the file is valid and its size is the one thing under test.
    WriteFile(largest, "{}" + std::string(kMaxContentFileBytes - 2, ' '));
    const fs::path larger = scratch.path / "larger.json";
    // One space more, which makes it one byte over the limit.
    WriteFile(larger, "{}" + std::string(kMaxContentFileBytes - 1, ' '));

    json doc;
    ContentErrors errors;
    EXPECT_TRUE(ReadContentFile(largest.string(), doc, errors)) << Messages(errors);
    EXPECT_TRUE(doc.is_object());

    struct Case
    {
        fs::path path;
        std::string says;
    };
    // What follows the path in each message. The dangling link has nothing after it, as it cannot
    // be read and there is no kind of file or size to tell. The last case gives both the real
    // size, 1048577, and the limit, 1048576.
    const Case cases[] = {
        {fifo, ": it is a named pipe (FIFO), not a regular file"},
        {zero, ": it is a device, not a regular file"},
        {directory, ": it is a directory, not a file"},
        {dangling, ""},
        {larger, ": it holds 1048577 bytes; a file may have at most 1048576"},
    };
    for (const Case& c : cases)
    {
        ContentErrors refused;
        EXPECT_FALSE(ReadContentFile(c.path.string(), doc, refused)) << c.path;
        // The path appears twice because the caller's name for the file and the path that was
        // tried are the same here.
        EXPECT_EQ(Messages(refused),
                  c.path.string() + ": cannot read the file " + c.path.string() + c.says + "\n");
    }
}
