// The race's look as content puts it together: every model, material and picture the cars, the
// road pieces, the race scenes and the race display name is one the game makes itself; each car
// shows every part its controller drives, in the right place; the three race scenes differ.
#include "app/GameContent.h"
#include "app/GeneratedAssets.h"
#include "app/Scenes.h"
#include "app/generated/Meshes.h"
#include "car/CarController.h"
#include "data/GameAssets.h"
#include "effects/AICustomPaint.h"
#include "effects/CarCustomization.h"
#include "platform/Content.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "platform/WorldSpaceCanvas.h"
#include "race/GameManager.h"
#include "race/StartTree.h"
#include "support/PackagedContent.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// Adds nothing to PackagedContent but a suite name of its own. The tests look at the content in
// two ways: the first reads the JSON files as they are written, without building objects from
// them, and the others inspect what was built, either the cars of the catalogue or the race
// scenes, each loaded into a TestWorld.
class RaceArt : public PackagedContent
{
};

// Collects the values of the fields that name a mesh, a material or a picture.
void CollectNames(const nlohmann::json& j, std::set<std::string>& meshes, std::set<std::string>& materials,
                  std::set<std::string>& pictures)
{
    // Only the items of an array are searched. A string standing directly in an array has no key
    // to tell what it names, so it is not collected.
    if (j.is_array())
        for (const auto& item : j)
            CollectNames(item, meshes, materials, pictures);
    if (!j.is_object())
        return;
    // The key decides what a string names, and strings under other keys are passed over. The
    // results are sets, so a name used by many objects is kept once.
    for (const auto& [key, value] : j.items())
    {
        if (value.is_string())
        {
            if (key == "mesh")
                meshes.insert(value.get<std::string>());
            else if (key == "material" || key == "materialBodyColor")
                materials.insert(value.get<std::string>());
            else if (key == "texture" || key == "sprite" || key == "carImage" || key == "roadImage")
                pictures.insert(value.get<std::string>());
        }
        // Goes down into nested values, so {"renderer": {"mesh": "car_wheel"}} adds "car_wheel" to
        // the meshes. For a plain value the call returns at once.
        CollectNames(value, meshes, materials, pictures);
    }
}

TEST_F(RaceArt, EveryModelMaterialAndPictureOfTheRaceIsMadeByTheGame)
{
    namespace fs = std::filesystem;
    std::vector<nlohmann::json> documents;
    // Lists only what lies directly in each folder, and each entry must read as a content file.
    // The order of the files is unspecified, which does no harm because the names end up in sets.
    for (const char* folder : {"templates/cars", "templates/road"})
        for (const auto& entry : fs::directory_iterator(AssetPath(folder)))
        {
            nlohmann::json doc;
            ContentErrors errors;
            ASSERT_TRUE(
                ReadContentFile(std::string(folder) + "/" + entry.path().filename().string(), doc, errors))
                << FormatContentErrors(errors);
            documents.push_back(doc);
        }
    // Race scenes sit at 1 to kRaceSceneCount in the scene table, so the loop starts at 1 and
    // includes the last index.
    for (size_t index = 1; index <= kRaceSceneCount; ++index)
    {
        nlohmann::json doc;
        ContentErrors errors;
        ASSERT_TRUE(ReadContentFile(kSceneFiles[index].file, doc, errors)) << FormatContentErrors(errors);
        documents.push_back(doc);
    }
    // The race display: the in-race panel of the UI Manager.
    nlohmann::json ui;
    ContentErrors errors;
    ASSERT_TRUE(ReadContentFile("templates/ui/ui_manager.json", ui, errors)) << FormatContentErrors(errors);
    // Takes only the race panel, so pictures used by the other panels are not drawn into this
    // check.
    for (const auto& child : ui["children"])
        if (child["name"] == "GameUI")
            documents.push_back(child);

    std::set<std::string> meshes, materials, pictures;
    for (const nlohmann::json& doc : documents)
        CollectNames(doc, meshes, materials, pictures);
    // Without these floors the test could pass on nothing: if the fields changed their keys, the
    // sets would be empty and the loops below would have no name to look up.
    EXPECT_GE(meshes.size(), 30u);
    EXPECT_GE(pictures.size(), 10u);

    const std::vector<std::string> madeMeshes = GeneratedAssets::MeshNames();
    const std::vector<std::string> madeMaterials = GeneratedAssets::MaterialNames();
    const std::vector<std::string> madePictures = GeneratedAssets::PictureNames();
    // The check goes one way: a name used by content must be made, but an asset that is made and
    // not used is no failure.
    auto made = [](const std::vector<std::string>& list, const std::string& name)
    {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    for (const std::string& name : meshes)
        EXPECT_TRUE(made(madeMeshes, name)) << "mesh " << name;
    for (const std::string& name : materials)
        EXPECT_TRUE(made(madeMaterials, name)) << "material " << name;
    for (const std::string& name : pictures)
        EXPECT_TRUE(made(madePictures, name)) << "picture " << name;
}

// Looks on the object itself, not on its children. The wheel check relies on getting null when
// there is no renderer.
const MeshRenderer* RendererOf(const GameObject& object)
{
    return object.GetComponent<MeshRenderer>();
}

// Walks up the parents from the object itself, so an object counts as below itself. A null object
// gives false.
bool Below(const GameObject* object, const GameObject& ancestor)
{
    for (const GameObject* p = object; p; p = p->Parent())
        if (p == &ancestor)
            return true;
    return false;
}

TEST_F(RaceArt, EveryCarShowsThePartsItsControllerDrivesWhereTheyBelong)
{
    // Holds addresses, not colours: two materials with equal values still count as different,
    // since painting one leaves the other alone.
    std::set<const Material*> playerPaints, opponentPaints;
    for (const auto* list : {&catalogue->carsList, &catalogue->opponentCarsList})
        for (const GameHelper::Car& entry : *list)
        {
            // The catalogue's car is inspected directly, without loading a scene or starting a
            // race.
            const CarController& car = *entry.carController;
            const GameObject& root = car.gameObject();
            SCOPED_TRACE(root.name);
            // Both lists have the same type, so the address of the list tells which kind of car
            // this is.
            const bool opponent = list == &catalogue->opponentCarsList;

            // The lights and the flame lean with the body, and each shows something that glows.
            ASSERT_NE(car.rotationPart, nullptr);
            for (const GameObject* part : {car.brakeLights, car.nitroExhaustEffect})
            {
                ASSERT_NE(part, nullptr);
                EXPECT_TRUE(Below(part, *car.rotationPart)) << part->name;
                std::vector<MeshRenderer*> shown;
                part->GetComponentsInChildren(shown);
                ASSERT_FALSE(shown.empty()) << part->name;
                // Every renderer under the part must be unlit, so one shaded piece among glowing
                // ones fails.
                for (const MeshRenderer* r : shown)
                    EXPECT_EQ(r->material->shader, "unlit") << part->name << " glows in any light";
            }

            // Each wheel node carries its tyre on its own origin, at the axle, standing on the road.
            float front = -1e9f, rear = 1e9f;
            for (const GameObject* wheel : car.wheels)
            {
                const MeshRenderer* tyre = RendererOf(*wheel);
                ASSERT_NE(tyre, nullptr) << wheel->name;
                // The same registered mesh is expected on each wheel, so its shape, checked with
                // the generated assets, holds for every car.
                EXPECT_EQ(tyre->mesh, TheResources().Find<Mesh>("car_wheel")) << wheel->name;
                // The node sits one wheel radius above y = 0, so the bottom of the tyre just
                // touches the road.
                EXPECT_NEAR(wheel->transform.localPosition.y, Generated::kWheelRadius, 1e-3f) << wheel->name;
                // A child placed away from the node's origin would circle the axle as the wheel
                // turns.
                for (const GameObject* child : wheel->Children())
                    EXPECT_EQ(child->transform.localPosition, glm::vec3(0.0f))
                        << wheel->name << "/" << child->name;
                // Forward is +Z, so the largest z is the front axle and the smallest the rear.
                // Both start beyond any real position, so the first wheel sets the two of them.
                front = std::max(front, wheel->transform.localPosition.z);
                rear = std::min(rear, wheel->transform.localPosition.z);
            }
            int left = 0;
            // Negative x is the left side; a wheel at exactly 0 would count for the other one.
            for (const GameObject* wheel : car.wheels)
                left += wheel->transform.localPosition.x < 0.0f ? 1 : 0;
            EXPECT_EQ(left, 2) << "two wheels a side";
            EXPECT_GT(front - rear, 2.0f) << "a wheelbase";

            // The paint component paints the body the player sees, and no opponent shares it with
            // a player's car (the opponent's paint would repaint the player's car as well).
            const GameObject* shell = car.rotationPart->FindDescendant("Shell");
            ASSERT_NE(shell, nullptr);
            // The material is compared by address with the one the paint component holds: a copy
            // with the same colour would be painted without the visible body changing.
            const Material* body = RendererOf(*shell)->material;
            if (opponent)
            {
                const AICustomPaint* paint = root.GetComponent<AICustomPaint>();
                ASSERT_NE(paint, nullptr);
                EXPECT_EQ(paint->materialBodyColor, body);
                // Opponents may share a material among themselves, so nothing is checked here; the
                // comparison with the players' materials waits until both lists have been read.
                opponentPaints.insert(body);
            }
            else
            {
                const CarCustomization* paint = root.GetComponent<CarCustomization>();
                ASSERT_NE(paint, nullptr);
                EXPECT_EQ(paint->materialBodyColor, body);
                EXPECT_EQ(root.tag, "Player") << "the garage's paint buttons look the car up by this tag";
                // The lookup must come before the insert, or each car would find its own material.
                EXPECT_EQ(playerPaints.count(body), 0u) << "two player cars would change colour together";
                playerPaints.insert(body);
            }

            // The floating name and avatar are drawn in the scene, turned to the camera.
            for (const Component* label : {static_cast<const Component*>(car.avatarPlaceholder),
                                           static_cast<const Component*>(car.nicknamePlaceholder)})
            {
                ASSERT_NE(label, nullptr);
                // The canvas has to be the label's direct parent; one further up would not be
                // found.
                const GameObject* canvas = label->gameObject().Parent();
                ASSERT_NE(canvas, nullptr);
                const WorldSpaceCanvas* world = WorldCanvasOn(*canvas);
                ASSERT_NE(world, nullptr) << label->gameObject().name;
                EXPECT_TRUE(world->faceCamera);
                EXPECT_GT(canvas->transform.localPosition.y, 1.5f) << "above the roof";
            }
        }
    // Runs after both lists are complete, so the result does not depend on which list was read
    // first.
    for (const Material* paint : opponentPaints)
        EXPECT_EQ(playerPaints.count(paint), 0u) << "an opponent repaints a player car's body";
}

// Vertices of a renderer's mesh in the frame of the car's root (+Z forward, the car's own axis).
std::vector<glm::vec3> InCarFrame(const MeshRenderer& r, const GameObject& root)
{
    // Takes a point from the mesh to the world and from there into the root's frame, so the car's
    // own place and heading cancel out. With an unturned, unscaled root at z = 100, a vertex at
    // world z = 98 comes out at -2.
    const glm::mat4 toCar = glm::inverse(root.transform.LocalToWorldMatrix()) *
                            r.gameObject().transform.LocalToWorldMatrix();
    std::vector<glm::vec3> points;
    // The fourth component is 1 so that the matrix's translation applies to the point.
    for (const Mesh::Vertex& v : r.mesh->vertices)
        points.push_back(glm::vec3(toCar * glm::vec4(v.position, 1.0f)));
    return points;
}

// Each pipe's nitro flame is a short tongue blown straight back along the car's axis from behind
// the tail, its bright core inside the blue outer layer, and both fade out towards the tip. A long
// spike, one turned towards the side or the sky, or a core poking out of its flame shows here.
TEST_F(RaceArt, NitroFlamesAreShortAndBlowStraightBackFromEachPipe)
{
    for (const auto* list : {&catalogue->carsList, &catalogue->opponentCarsList})
        for (const GameHelper::Car& entry : *list)
        {
            const CarController& car = *entry.carController;
            const GameObject& root = car.gameObject();
            SCOPED_TRACE(root.name);
            const GameObject* shell = car.rotationPart->FindDescendant("Shell");
            ASSERT_NE(shell, nullptr);
            // Forward is +Z, so the smallest z of the shell is the car's rearmost point.
            float tail = 1e9f;
            for (const glm::vec3& p : InCarFrame(*RendererOf(*shell), root))
                tail = std::min(tail, p.z);

            std::vector<MeshRenderer*> layers;
            car.nitroExhaustEffect->GetComponentsInChildren(layers);
            // Must stop the test here: the code below picks the outer flame and the core as
            // entries 0 and 1.
            ASSERT_EQ(layers.size(), 2u) << "an outer flame and its core";
            // The extent of one flame in the car's frame: nearZ is its end at the pipe, farZ the
            // tip furthest back, tip the x and y of that furthest vertex, and widest the greatest
            // sideways distance of a vertex from it. The z limits start reversed, so the first
            // vertex sets both.
            struct Tongue
            {
                float nearZ = -1e9f, farZ = 1e9f, widest = 0.0f;
                glm::vec2 tip{0.0f};
            };
            std::vector<std::map<bool, Tongue>> tongues;   // per layer, by the side of its pipe
            for (const MeshRenderer* layer : layers)
            {
                SCOPED_TRACE(layer->gameObject().name);
                const std::vector<glm::vec3> points = InCarFrame(*layer, root);
                ASSERT_FALSE(points.empty());
                std::map<bool, Tongue>& pipes = tongues.emplace_back();
                for (const glm::vec3& p : points)
                {
                    // The key is true for x > 0 and false otherwise. An entry appears with the
                    // first vertex on its side, so the map holds only sides that have a flame.
                    Tongue& t = pipes[p.x > 0.0f];
                    t.nearZ = std::max(t.nearZ, p.z);
                    // A smaller z is further back. Among vertices equally far back the first one
                    // gives the tip.
                    if (p.z < t.farZ)
                        t.farZ = p.z, t.tip = {p.x, p.y};
                }
                // The width needs a second pass, because the tip it is measured from is known only
                // once all the vertices have been read.
                for (auto& [side, t] : pipes)
                {
                    // From -2.10 at the pipe to -2.35 at the tip is a length of 0.25, inside the
                    // limits of 0.12 and 0.40; the width check below then allows less than 0.125.
                    const float length = t.nearZ - t.farZ;
                    EXPECT_GT(length, 0.12f) << "a flame, not a spark";
                    EXPECT_LT(length, 0.40f) << "a short flame, not a spike";
                    // nearZ is the flame's foremost point, so the whole flame lies behind the
                    // shell.
                    EXPECT_LT(t.nearZ, tail) << "it leaves the pipe behind the car";
                    for (const glm::vec3& p : points)
                        if ((p.x > 0.0f) == side)
                            t.widest = std::max(t.widest, glm::length(glm::vec2(p.x, p.y) - t.tip));
                    // If the flame leaned, the vertices at the pipe would lie far from the tip's x
                    // and y, and widest would grow with the tilt.
                    EXPECT_LT(t.widest, 0.5f * length) << "the tip lies on the pipe's axis: it points straight back";
                }
                EXPECT_NE(layer->material->textures.count("_MainTex"), 0u) << "the picture that fades it";
                EXPECT_LT(layer->material->color.a, 1.0f) << "drawn see-through, so it glows over the road";
            }
            ASSERT_EQ(tongues[0].size(), tongues[1].size()) << "a core in every flame";
            // The wider layer is the outer flame, whichever comes first under the car, so the two
            // nodes may be listed in either order.
            const bool outerFirst = tongues[0].begin()->second.widest > tongues[1].begin()->second.widest;
            const std::map<bool, Tongue>& outer = tongues[outerFirst ? 0 : 1];
            const std::map<bool, Tongue>& core = tongues[outerFirst ? 1 : 0];
            for (const auto& [side, flame] : outer)
            {
                // Checked before at(), which throws when the key is missing.
                ASSERT_EQ(core.count(side), 1u);
                const Tongue& inside = core.at(side);
                // Both layers may begin at the same z, hence the tolerance. At the other end the
                // greater farZ means that the core stops short of the flame's tip.
                EXPECT_LE(inside.nearZ, flame.nearZ + 1e-4f);
                EXPECT_GT(inside.farZ, flame.farZ) << "the core ends inside the flame";
                EXPECT_LT(inside.widest, flame.widest);
                EXPECT_LT(glm::length(inside.tip - flame.tip), 0.01f) << "both on the same pipe's axis";
            }
            // The tongues were filled in the order of the layers, so the same choice of index
            // finds the matching materials.
            const Color hot = layers[outerFirst ? 1 : 0]->material->color;
            const Color blue = layers[outerFirst ? 0 : 1]->material->color;
            // Taking the smallest channel requires all three to be high, which makes the core near
            // white and not merely bright in one colour.
            EXPECT_GT(std::min({hot.r, hot.g, hot.b}), 0.85f) << "a white-hot core";
            EXPECT_GT(blue.b, blue.r + 0.3f) << "in a blue flame";
            EXPECT_GT(hot.a, blue.a) << "the core shines through its flame";
        }
}

// Every race scene has the same tower, whose four rows of lamps light on their own: three amber
// rows above a green one, each glowing when lit and dark when not.
TEST_F(RaceArt, EveryRaceSceneHasAStartTreeWithFourRowsOfLamps)
{
    // The index serves both the scene table and the build list. Each round has a fresh TestWorld,
    // so the searches find nothing left from the scene before.
    for (size_t index = 1; index <= kRaceSceneCount; ++index)
    {
        SCOPED_TRACE(kSceneFiles[index].name);
        TestWorld tw;
        // The build list must be in place first, because the scene is loaded by its index in that
        // list.
        tw.world.SetBuildList(BuildList());
        tw.world.LoadSceneNow(int(index));
        const std::vector<StartTree*> towers = tw.world.FindObjectsOfType<StartTree>();
        ASSERT_EQ(towers.size(), 1u);
        const StartTree& tree = *towers[0];
        ASSERT_EQ(tree.amberLamps.size(), size_t(StartTreeRule::kAmberRows));
        // The amber rows come first and the green one is appended, so the list runs in the order
        // the rows must hang, from the top down.
        std::vector<const MeshRenderer*> rows(tree.amberLamps.begin(), tree.amberLamps.end());
        rows.push_back(tree.greenLamps);
        // The lowest height of the previous row, starting so high that the first row passes. If
        // that row spans 2.0 to 2.2, the next one must end below 2.0.
        float below = 1e9f;
        for (const MeshRenderer* row : rows)
        {
            ASSERT_NE(row, nullptr);
            ASSERT_NE(row->mesh, nullptr);
            float low = 1e9f, high = -1e9f;
            // Heights are read in each mesh's own frame, without the node's placement, so the rows
            // have to be built at their different heights in the meshes themselves.
            for (const Mesh::Vertex& v : row->mesh->vertices)
                low = std::min(low, v.position.y), high = std::max(high, v.position.y);
            EXPECT_LT(high, below) << "each row hangs below the one before";
            below = low;
        }
        for (const auto& [on, off] : {std::pair{tree.amberOn, tree.amberOff}, std::pair{tree.greenOn, tree.greenOff}})
        {
            ASSERT_NE(on, nullptr);
            ASSERT_NE(off, nullptr);
            EXPECT_EQ(on->shader, "unlit") << "a lit lamp glows in any light";
            // Brightness is the sum of the three channels: a lit lamp at 1.0 + 0.6 + 0.1 = 1.7
            // needs an unlit one below about 0.57.
            const float bright = on->color.r + on->color.g + on->color.b;
            EXPECT_GT(bright, 3.0f * (off->color.r + off->color.g + off->color.b)) << "an unlit lamp is dark";
        }
        EXPECT_GT(tree.amberOn->color.r, tree.amberOn->color.b + 0.5f);
        EXPECT_GT(tree.greenOn->color.g, tree.greenOn->color.r + 0.5f);
    }
}

// What is kept of a scene after its world is gone. The light and background are copied values; the
// sky is a pointer that is later only compared, never followed.
struct SceneLook
{
    glm::vec3 light{0.0f};
    Color background;
    const Material* sky = nullptr;
};

TEST_F(RaceArt, TheThreeRaceScenesLookDifferentAndKeepTheirHorizonLevel)
{
    std::vector<SceneLook> looks;
    for (size_t index = 1; index <= kRaceSceneCount; ++index)
    {
        SCOPED_TRACE(kSceneFiles[index].name);
        TestWorld tw;
        tw.world.SetBuildList(BuildList());
        tw.world.LoadSceneNow(int(index));
        // at() throws when the scene has no GameManager, where [0] would read past the end.
        const GameManager& gm = *tw.world.FindObjectsOfType<GameManager>().at(0);
        SceneLook look;
        const std::vector<Light*> lights = tw.world.FindObjectsOfType<Light>();
        ASSERT_EQ(lights.size(), 1u);
        // Colour times intensity, so a dimmer lamp counts as a different light even when its
        // colour is the same.
        look.light =
            glm::vec3(lights[0]->color.r, lights[0]->color.g, lights[0]->color.b) * lights[0]->intensity;
        ASSERT_NE(gm.mainCamera, nullptr);
        look.background = gm.mainCamera->background;

        // The sky rides with the camera, which follows the player's car; the node it hangs from
        // undoes the camera's own turn, so the horizon is level and straight ahead.
        const GameObject* sky = gm.mainCamera->gameObject().FindDescendant("Sky");
        ASSERT_NE(sky, nullptr);
        // The dot product of two unit vectors is the cosine of the angle between them, so 1 means
        // the same direction. The tolerance of 1e-4 allows a tilt of about 0.8 degrees.
        EXPECT_NEAR(glm::dot(sky->transform.Up(), glm::vec3(0, 1, 0)), 1.0f, 1e-4f);
        EXPECT_NEAR(glm::dot(sky->transform.Forward(), glm::vec3(0, 0, 1)), 1.0f, 1e-4f);
        const GameObject* dome = sky->FindDescendant("Dome");
        ASSERT_NE(dome, nullptr);
        // The address of the dome's material stands for the whole sky when the scenes are
        // compared.
        look.sky = RendererOf(*dome)->material;
        EXPECT_GT(gm.mainCamera->farClip, 600.0f) << "the sky lies inside the far clip";

        // Every road piece the race lays, or that lies in the scene, is a strip of the race's
        // piece length.
        std::vector<const GameObject*> pieces(gm.roadPrefabs.begin(), gm.roadPrefabs.end());
        // The pieces already lying in the scene are found as the children of the last one's
        // parent, so that last piece is among them.
        for (const GameObject* piece : gm.lastRoadPart->Parent()->Children())
            pieces.push_back(piece);
        for (const GameObject* piece : pieces)
        {
            const GameObject* asphalt = piece->FindDescendant("Asphalt");
            ASSERT_NE(asphalt, nullptr) << piece->name;
            float low = 1e9f, high = -1e9f;
            // The length is taken from the asphalt mesh in its own frame and compared with this
            // scene's roadLength, so a scene whose setting does not fit its pieces fails here.
            for (const Mesh::Vertex& v : RendererOf(*asphalt)->mesh->vertices)
                low = std::min(low, v.position.z), high = std::max(high, v.position.z);
            EXPECT_NEAR(high - low, gm.roadLength, 1e-3f) << piece->name;
        }
        looks.push_back(look);
    }
    // Compares each pair once: with three scenes, 0 with 1, 0 with 2 and 1 with 2.
    for (size_t i = 0; i < looks.size(); ++i)
        for (size_t j = i + 1; j < looks.size(); ++j)
        {
            EXPECT_NE(looks[i].sky, looks[j].sky) << i << " and " << j << " share a sky";
            EXPECT_NE(looks[i].background, looks[j].background);
            // The distance is taken over the three colour channels together, so a change of hue
            // counts even when the overall brightness stays the same.
            EXPECT_GT(glm::length(looks[i].light - looks[j].light), 0.1f)
                << i << " and " << j << " share a light";
        }
    // Day, dusk, night: each darker than the one before.
    for (size_t i = 1; i < looks.size(); ++i)
        EXPECT_LT(looks[i].light.x + looks[i].light.y + looks[i].light.z,
                  looks[i - 1].light.x + looks[i - 1].light.y + looks[i - 1].light.z);
}
}   // namespace
