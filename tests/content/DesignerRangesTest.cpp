// The ranges of the content's numbers are stated once, where each Fields() lists its field; the
// designer's guide (docs/designing.md) must list the same ranges, and every default must lie in its
// own range, or a field a file leaves out would hold a value no file may write.
#include "app/GameKinds.h"
#include "app/GarageDesign.h"
#include "car/CarController.h"
#include "data/CarInfo.h"
#include "data/GameAssets.h"
#include "data/GameHelper.h"
#include "platform/Content.h"
#include "platform/Object.h"
#include "platform/UI.h"
#include "support/Files.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Where a range holds, as the guide names it, and the fields that give it.
struct Source
{
    std::string where;
    std::function<void(FieldVisitor&)> fields;
};

// The records that appear inside several kinds or files; the guide lists each once.
std::vector<Source> Records()
{
    static CarInfo carInfo;
    static GameHelper::Car car;
    static GameHelper::UpgradeParameter stage;
    static GameHelper::ScoreAndMoneyValues rewards;
    static GameHelper::LevelParameters band;
    static GameHelper::CameraPosition view;
    static GameUI display;
    static GraphicsButtons option;
    static ColorBlock colors;
    return {
        {"a car's statistics, `carInfo`",
         [](FieldVisitor& v)
         {
             carInfo.Fields(v);
         }},
        {"a car of `carsList` or `opponentCarsList`",
         [](FieldVisitor& v)
         {
             car.Fields(v);
         }},
        {"an upgrade stage",
         [](FieldVisitor& v)
         {
             stage.Fields(v);
         }},
        {"`scoreValues`, `moneyValues`",
         [](FieldVisitor& v)
         {
             rewards.Fields(v);
         }},
        {"a band of `levels`",
         [](FieldVisitor& v)
         {
             band.Fields(v);
         }},
        {"a camera view of `MenuManager`",
         [](FieldVisitor& v)
         {
             view.Fields(v);
         }},
        {"the race display, `inGameUI.gameUI`",
         [](FieldVisitor& v)
         {
             display.Fields(v);
         }},
        {"a graphics option of `graphicsButtons`",
         [](FieldVisitor& v)
         {
             option.Fields(v);
         }},
        {"a Button's `colors`",
         [](FieldVisitor& v)
         {
             colors.Fields(v);
         }},
    };
}

// The files and component kinds, for their own fields; what they hold in nested records is the
// records' (a path with a "." or a "[]" in it).
std::vector<Source> Holders()
{
    RegisterGameKinds();
    static GameAssets catalogue;
    static GarageDesign design;
    std::vector<Source> holders = {
        {"`catalogue.json`",
         [](FieldVisitor& v)
         {
             catalogue.Fields(v);
         }},
        {"`garage.json`",
         [](FieldVisitor& v)
         {
             design.Fields(v);
         }},
    };
    static std::vector<std::unique_ptr<Component>> samples;
    for (const std::string& kind : ComponentKindNames())
    {
        if (kind.rfind("ContentTest", 0) == 0)
            continue;   // the content reader's own test kinds
        samples.push_back(MakeComponent(kind));
        Component* sample = samples.back().get();
        holders.push_back({"`" + kind + "`", [sample](FieldVisitor& v)
                           {
                               sample->Fields(v);
                           }});
    }
    return holders;
}

bool Nested(const RangedField& field)
{
    return field.path.find_first_of(".[") != std::string::npos;
}

std::string Leaf(const std::string& path)
{
    const size_t dot = path.rfind('.');
    std::string leaf = dot == std::string::npos ? path : path.substr(dot + 1);
    if (const size_t bracket = leaf.find('['); bracket != std::string::npos)
        leaf.resize(bracket);
    return leaf;
}

bool SameRange(const Range& a, const Range& b)
{
    return a.min == b.min && a.max == b.max;
}

std::string Row(const std::string& where, const std::string& path, const Range& range, bool vector)
{
    return "| " + where + " | `" + path + "` | " + DescribeRange(range) + (vector ? " each" : "") + " |\n";
}

// The guide's table, as the code states it: every object's placement, the shared records, then
// each file and kind with its own fields.
std::string Table()
{
    std::string table = "| where | field | range |\n|---|---|---|\n";
    table += Row("every object", "position", kPositionRange, true);
    table += Row("every object", "scale", kScaleRange, true);
    table += Row("every object", "rotation.euler", kEulerRange, true);
    for (const Source& record : Records())
        for (const RangedField& f : RangedFields(record.fields))
            table += Row(record.where, f.path, f.range, f.kind == RangedField::Kind::Vector);
    for (const Source& holder : Holders())
        for (const RangedField& f : RangedFields(holder.fields))
            if (!Nested(f))
                table += Row(holder.where, f.path, f.range, f.kind == RangedField::Kind::Vector);
    return table;
}

// Checks that a field holds a value inside its range.
class DefaultsInRange final : public FieldVisitor
{
public:
    std::vector<std::string> outside;

    using FieldVisitor::Field;
    void Field(const char* name, int& value, Range range) override { Check(name, value, range); }
    void Field(const char* name, float& value, Range range) override { Check(name, value, range); }
    void Field(const char* name, glm::vec2& value, Range range) override
    {
        for (int i = 0; i < 2; ++i)
            Check(name, value[i], range);
    }
    void Field(const char* name, glm::vec3& value, Range range) override
    {
        for (int i = 0; i < 3; ++i)
            Check(name, value[i], range);
    }

private:
    void Check(const char* name, double value, const Range& range)
    {
        if (!range.Contains(value))
            outside.push_back(std::string(name) + " = " + std::to_string(value) + ", outside " +
                              DescribeRange(range));
    }
};
}   // namespace

TEST(DesignerRanges, TheGuideListsEveryRangeTheContentReaderChecks)
{
    const std::string guide =
        ReadFile(std::filesystem::path(DRAGSTRIP_SOURCE_ASSETS_DIR) / ".." / "docs" / "designing.md");
    ASSERT_FALSE(guide.empty());
    const std::string table = Table();
    EXPECT_NE(guide.find(table), std::string::npos)
        << "docs/designing.md must hold this table, as the Fields() functions give it:\n"
        << table;
}

TEST(DesignerRanges, EveryRangeInsideAKindOrFileIsOneOfTheListedRecords)
{
    // A record with ranges that appears inside a kind but not in the guide's list of records
    // would leave its ranges out of the guide.
    std::vector<RangedField> listed;
    for (const Source& record : Records())
        for (const RangedField& f : RangedFields(record.fields))
            listed.push_back(f);
    for (const Source& holder : Holders())
        for (const RangedField& f : RangedFields(holder.fields))
        {
            if (!Nested(f))
                continue;
            const bool found =
                std::any_of(listed.begin(), listed.end(),
                            [&f](const RangedField& r)
                            { return Leaf(r.path) == Leaf(f.path) && SameRange(r.range, f.range); });
            EXPECT_TRUE(found) << holder.where << " " << f.path << " (" << DescribeRange(f.range)
                               << ") is in no record of the guide's list";
        }
}

TEST(DesignerRanges, EveryDefaultLiesInsideItsRange)
{
    for (const std::vector<Source>& sources : {Records(), Holders()})
        for (const Source& source : sources)
        {
            DefaultsInRange check;
            source.fields(check);
            EXPECT_TRUE(check.outside.empty()) << source.where << ": " << check.outside.front();
        }
}
