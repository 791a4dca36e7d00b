// The placeholder pictures, sounds, meshes and materials made by code: every name the content uses
// is registered with something usable behind it, and the ones the player tells apart differ.
#include "app/GeneratedAssets.h"
#include "app/generated/Meshes.h"
#include "app/generated/Pictures.h"
#include "app/generated/SoundGenerator.h"
#include "platform/Audio.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "support/PackagedContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// Gathers picture names from several lists into one, then looks up each picture, mesh, material
// and sound by name and type in the shared resources. A name that appears in two lists is simply
// checked twice.
TEST(ContentGeneratedAssets, EveryNameIsRegisteredWithUsableData)
{
    GeneratedAssets::Register();
    // The list starts with the avatars and grows below, so that one loop can hold every picture to
    // the same checks.
    std::vector<std::string> pictures(std::begin(GeneratedAssets::kAvatars),
                                      std::end(GeneratedAssets::kAvatars));
    for (const char* paint : GeneratedAssets::kPaints)
    {
        pictures.push_back(GeneratedAssets::CarMarker(paint));
        EXPECT_NE(TheResources().Find<Material>(GeneratedAssets::PaintMaterial(paint)), nullptr) << paint;
    }
    for (const char* name : {GeneratedAssets::kRoadPicture, GeneratedAssets::kDialFace,
                             GeneratedAssets::kDialArrow, GeneratedAssets::kRoundButton})
        pictures.push_back(name);
    pictures.insert(pictures.end(), std::begin(GeneratedAssets::kDialFaces),
                    std::end(GeneratedAssets::kDialFaces));
    for (const std::string& name : GeneratedAssets::PictureNames())
        pictures.push_back(name);
    for (const std::string& name : pictures)
    {
        // A missing picture ends the test here, because the lines after it read through the
        // pointer.
        const Texture* t = TheResources().Find<Texture>(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_GT(t->width, 0) << name;
        // Four bytes per pixel: a picture 64 wide and 32 high must hold 64 * 32 * 4 = 8192. Both
        // sides are widened to size_t before the multiplication, so the product is not worked out
        // in int.
        EXPECT_EQ(t->pixels.size(), size_t(t->width) * size_t(t->height) * 4) << name;
    }
    for (const std::string& name : GeneratedAssets::MeshNames())
    {
        const Mesh* m = TheResources().Find<Mesh>(name);
        ASSERT_NE(m, nullptr) << name;
        // An empty index list has to be refused on its own: 0 % 3 is 0 and the loop below would
        // not run, so the other checks would pass.
        ASSERT_FALSE(m->indices.empty()) << name;
        // Three indices make a triangle; a remainder would mean a triangle cut short.
        EXPECT_EQ(m->indices.size() % 3, 0u) << name;
        // An index equal to the vertex count is already one past the end, hence the strict
        // comparison. The first bad index ends the test instead of reporting each one.
        for (unsigned int i : m->indices)
            ASSERT_LT(i, m->vertices.size()) << name;
    }
    for (const std::string& name : GeneratedAssets::MaterialNames())
        EXPECT_NE(TheResources().Find<Material>(name), nullptr) << name;
    for (const char* name :
         {GeneratedAssets::kEngineClip, GeneratedAssets::kGearClip, GeneratedAssets::kNitroClip})
    {
        const AudioClip* c = TheResources().Find<AudioClip>(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_GT(c->Length(), 0.05f) << name;
    }
}

// Compares whole pixel and sample buffers, so two names backed by the same data fail even though
// both are registered.
TEST(ContentGeneratedAssets, AvatarsMarkersAndSoundsAreDistinct)
{
    GeneratedAssets::Register();
    // Avatars and car markers are kept apart because a picture only has to differ from the others
    // in its own group; an avatar is never compared with a marker.
    std::vector<std::string> groups[2];
    groups[0].assign(std::begin(GeneratedAssets::kAvatars), std::end(GeneratedAssets::kAvatars));
    for (const char* paint : GeneratedAssets::kPaints)
        groups[1].push_back(GeneratedAssets::CarMarker(paint));
    // Starting j at i + 1 takes each pair once and never compares a picture with itself: four
    // names give six pairs.
    for (const auto& names : groups)
        for (size_t i = 0; i < names.size(); ++i)
            for (size_t j = i + 1; j < names.size(); ++j)
                EXPECT_NE(TheResources().Find<Texture>(names[i])->pixels,
                          TheResources().Find<Texture>(names[j])->pixels)
                    << names[i] << " and " << names[j] << " look the same";

    const AudioClip* engine = TheResources().Find<AudioClip>(GeneratedAssets::kEngineClip);
    const AudioClip* gear = TheResources().Find<AudioClip>(GeneratedAssets::kGearClip);
    const AudioClip* nitro = TheResources().Find<AudioClip>(GeneratedAssets::kNitroClip);
    EXPECT_NE(engine->samples, gear->samples);
    EXPECT_NE(engine->samples, nitro->samples);
    EXPECT_NE(gear->samples, nitro->samples);
    EXPECT_LT(gear->Length(), 0.5f) << "a gear change is a short knock";
    // The engine clip loops: its end runs into its start without a jump.
    const int jump = std::abs(int(engine->samples.back()) - int(engine->samples.front()));
    // The loop's seam is judged by the clip's own largest step between neighbouring samples, so no
    // fixed limit is needed. For samples 0, 300, 500, 200 the largest step is 300 and the jump
    // from the last to the first is 200, which passes.
    int largestStep = 0;
    for (size_t i = 1; i < engine->samples.size(); ++i)
        largestStep = std::max(largestStep, std::abs(int(engine->samples[i]) - int(engine->samples[i - 1])));
    EXPECT_LE(jump, largestStep);
}

// An axis-aligned box around a mesh. For a mesh without vertices it stays inverted: Centre() is
// then the origin and Size() is negative, so a centre check alone would not notice the empty mesh,
// while a size check does.
struct Bounds
{
    // Both corners start on the wrong side, so the first vertex replaces both: z = 13.5 is below
    // 1e9 and above -1e9.
    glm::vec3 min{1e9f}, max{-1e9f};
    glm::vec3 Centre() const { return (min + max) * 0.5f; }
    glm::vec3 Size() const { return max - min; }
};

// Goes through the vertices and not the indices, so a vertex that no triangle uses still widens
// the box.
Bounds BoundsOf(const Mesh& mesh)
{
    Bounds b;
    // glm::min and glm::max work on each axis separately, so a corner of the box need not be a
    // vertex of the mesh.
    for (const Mesh::Vertex& v : mesh.vertices)
        b.min = glm::min(b.min, v.position), b.max = glm::max(b.max, v.position);
    return b;
}

// The mean of the mesh's vertex positions.
glm::vec3 MeanPosition(const Mesh& mesh)
{
    glm::vec3 sum(0.0f);
    for (const Mesh::Vertex& v : mesh.vertices)
        sum += v.position;
    // Each vertex weighs the same, so a place where several vertices coincide pulls the mean
    // towards it, and the result can differ from the centre of the bounds. With no vertices this
    // would be 0 / 0, so callers first assert that the mesh holds something.
    return sum / float(mesh.vertices.size());
}

// Registers the assets itself, so a test can ask for a mesh without any setup. The result refers
// to the registered mesh and is not a copy. An unknown name records a failure and yields an empty
// mesh, because a function that returns a value cannot use ASSERT.
const Mesh& MeshNamed(const std::string& name)
{
    GeneratedAssets::Register();
    const Mesh* mesh = TheResources().Find<Mesh>(name);
    EXPECT_NE(mesh, nullptr) << name;
    // Static, so the returned reference stays valid after the call.
    static const Mesh empty;
    return mesh ? *mesh : empty;
}

// A wheel node turns its mesh about the node's own X axis: a wheel or rim that is not round and
// centred there would wobble and dip into the road as it spins.
TEST(ContentGeneratedAssets, WheelsAndRimsAreRoundAboutTheirAxle)
{
    for (const char* name : {"car_wheel", "car_rim"})
    {
        SCOPED_TRACE(name);
        const Mesh& mesh = MeshNamed(name);
        ASSERT_FALSE(mesh.vertices.empty());
        // The mean must be zero along the axle as well as across it, so a wheel shifted sideways
        // on its node fails too.
        const glm::vec3 centre = MeanPosition(mesh);
        EXPECT_NEAR(glm::length(centre), 0.0f, 1e-4f) << "balanced about the axle";
        // Distance from the X axis, so x is left out: a vertex at y = 0.3, z = 0.4 lies 0.5 from
        // the axle whatever its x.
        float reach = 0.0f;
        for (const Mesh::Vertex& v : mesh.vertices)
            reach = std::max(reach, std::hypot(v.position.y, v.position.z));
        EXPECT_LE(reach, Generated::kWheelRadius + 1e-4f) << "nothing pokes out past the tyre";
    }
    // Only the tyre must fill the whole diameter. The loop above limits how far it reaches, and
    // these sizes make sure it gets there; a rim may be smaller.
    const Bounds tyre = BoundsOf(MeshNamed("car_wheel"));
    EXPECT_NEAR(glm::length(tyre.Centre()), 0.0f, 1e-4f);
    EXPECT_NEAR(tyre.Size().y, 2.0f * Generated::kWheelRadius, 1e-3f);
    EXPECT_NEAR(tyre.Size().z, 2.0f * Generated::kWheelRadius, 1e-3f);
}

// The race lays road pieces end to end every 27 units: each surface must reach exactly from one
// joint to the next, and the broken centre line must keep its rhythm across the joint.
TEST(ContentGeneratedAssets, RoadPiecesAre27LongAndJoinSeamlessly)
{
    // A piece is centred on its own origin: at a length of 27, half is 13.5 and a surface runs
    // from -13.5 to 13.5.
    const float half = Generated::kRoadPieceLength / 2.0f;
    for (const char* name : {"road_asphalt", "road_markings", "road_shoulders", "road_ground",
                             "road_barriers", "road_edge_line", "road_barrier"})
    {
        const Bounds b = BoundsOf(MeshNamed(name));
        // Both ends are checked rather than the length. A strip from -13 to 14 is also 27 long,
        // but it would overlap one neighbour and leave a gap before the other.
        EXPECT_NEAR(b.min.z, -half, 1e-4f) << name;
        EXPECT_NEAR(b.max.z, half, 1e-4f) << name;
    }
    // Things that stand beside the road need not reach the joint, and may overhang it by up to 2
    // units.
    for (const char* name :
         {"road_lamp_posts", "road_lamp_heads", "road_lamp_pools", "grandstand", "grandstand_frame",
          "road_board_frames", "road_board_faces", "scenery_tree_trunks", "scenery_tree_crowns",
          "scenery_tree_trunks_b", "scenery_tree_crowns_b"})
    {
        const Bounds b = BoundsOf(MeshNamed(name));
        EXPECT_GE(b.min.z, -half - 2.0f) << name << " reaches far into the piece before it";
        EXPECT_LE(b.max.z, half + 2.0f) << name << " reaches far into the piece after it";
    }
    EXPECT_NEAR(BoundsOf(MeshNamed("road_asphalt")).max.y, 0.0f, 1e-4f) << "the cars stand on y = 0";

    // The dashes of the centre line: the gap across the joint equals the gaps inside the piece.
    std::set<float> ends;
    // Rounding to a thousandth merges vertices on the same dash edge that differ only by float
    // error, and the set sorts the edges from back to front.
    for (const Mesh::Vertex& v : MeshNamed("road_dashes").vertices)
        ends.insert(std::round(v.position.z * 1000.0f) / 1000.0f);
    // In sorted order an even index is where a dash starts and the odd one after it is where it
    // ends, so four dashes give eight values.
    const std::vector<float> z(ends.begin(), ends.end());
    ASSERT_EQ(z.size(), 8u) << "four dashes";
    const float inside = z[2] - z[1];
    // Visits the dash ends 1, 3 and 5 and measures the gap to the next start. The last end, 7, has
    // no next dash in this piece; its gap crosses the joint and is checked below.
    for (size_t i = 1; i + 1 < z.size(); i += 2)
        EXPECT_NEAR(z[i + 1] - z[i], inside, 1e-3f);
    // The gap across a joint is made of two parts: the space before one piece's first dash and the
    // space after another's last. With half = 13.5 and dashes from -12 to 12 it is 1.5 + 1.5 = 3.
    EXPECT_NEAR((z.front() + half) + (half - z.back()), inside, 1e-3f);
}

// The renderer culls a mesh by the winding its normals agree with. Solid parts must be wound so
// that every face looks outwards, or the camera would see the car's and the road's insides.
TEST(ContentGeneratedAssets, SolidPartsFaceOutwards)
{
    std::vector<std::string> solids = {"car_wheel",   "road_asphalt", "road_barrier",
                                       "finish_pole", "lamp_head",    "sky_sun"};
    // Adds nine names, one for each body part of each car shape, such as "car_body_coupe".
    for (const char* kind : {"coupe", "muscle", "wedge"})
        for (const char* part : {"car_body_", "car_cabin_", "car_roof_"})
            solids.push_back(std::string(part) + kind);
    for (const std::string& name : solids)
    {
        SCOPED_TRACE(name);
        const Mesh& mesh = MeshNamed(name);
        ASSERT_FALSE(mesh.indices.empty());
        const glm::vec3 centre = MeanPosition(mesh);
        int inward = 0, miswound = 0;
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
        {
            const Mesh::Vertex& a = mesh.vertices[mesh.indices[i]];
            const Mesh::Vertex& b = mesh.vertices[mesh.indices[i + 1]];
            const Mesh::Vertex& c = mesh.vertices[mesh.indices[i + 2]];
            // The cross product of two edges points to the side from which the corners run
            // counter-clockwise: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1). Its length is twice the
            // triangle's area, so a length near zero means there is no direction to judge.
            const glm::vec3 turn = glm::cross(b.position - a.position, c.position - a.position);
            if (glm::length(turn) < 1e-7f)
                continue;   // a face narrowed to a point
            // The first corner's normal stands for the face. A normal lying in the plane of the
            // face gives 0 and counts as miswound too.
            if (glm::dot(turn, a.normal) <= 0.0f)
                ++miswound;
            // The face looks inwards when its normal points back towards the mesh's mean position.
            // The small margin lets through a flat mesh, whose centre lies in the plane of its own
            // faces and gives about 0.
            if (glm::dot(a.normal, (a.position + b.position + c.position) / 3.0f - centre) < -1e-4f)
                ++inward;
        }
        // The faces are counted first, so a badly wound mesh gives one figure instead of a failure
        // for each triangle.
        EXPECT_EQ(miswound, 0);
        EXPECT_EQ(inward, 0);
    }
}

TEST(ContentGeneratedAssets, PicturesMadeSideBySideAreTheOnesEachMakerMakesAlone)
{
    // Register makes the pictures on several threads; each must come out as its maker alone makes
    // it, whichever thread made it and whatever the others were doing.
    GeneratedAssets::Register();
    // Marks drawn on a registered face would make it differ from the plain picture its maker
    // returns, so these names are left out.
    const std::set<std::string> repainted(std::begin(GeneratedAssets::kDialFaces),
                                          std::end(GeneratedAssets::kDialFaces));   // given scales later
    for (const std::string& name : GeneratedAssets::PictureNames())
    {
        if (repainted.count(name))
            continue;
        const Texture* registered = TheResources().Find<Texture>(name);
        const std::unique_ptr<Texture> alone = Generated::MakePicture(name);
        ASSERT_NE(registered, nullptr) << name;
        ASSERT_NE(alone, nullptr) << name;
        EXPECT_EQ(registered->width, alone->width) << name;
        EXPECT_EQ(registered->height, alone->height) << name;
        // Comparing inside EXPECT_TRUE keeps a failure down to the picture's name, without
        // printing pixel data.
        EXPECT_TRUE(registered->pixels == alone->pixels) << name;
    }
}

TEST(ContentGeneratedAssets, DeferredPicturesWaitForTheirFirstUseAndAreThenTheOnesMadeAtOnce)
{
    // A host without threads registers each picture with its maker; the first reader makes it.
    const std::vector<std::string> names = GeneratedAssets::PictureNames();
    // The same list of names goes in three times, so index i means the same picture in each
    // result.
    const std::vector<std::unique_ptr<Texture>> deferred =
        GeneratedAssets::PicturesFor(names, GeneratedAssets::Media::Deferred);
    const std::vector<std::unique_ptr<Texture>> made =
        GeneratedAssets::PicturesFor(names, GeneratedAssets::Media::Made);
    const std::vector<std::unique_ptr<Texture>> named =
        GeneratedAssets::PicturesFor(names, GeneratedAssets::Media::NamesOnly);
    ASSERT_EQ(deferred.size(), names.size());
    ASSERT_EQ(made.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
    {
        Texture& waiting = *deferred[i];
        // The waiting state has to be looked at before Realize, which runs the maker and ends it.
        EXPECT_TRUE(waiting.Pending()) << names[i];
        EXPECT_TRUE(waiting.pixels.empty()) << names[i];
        waiting.Realize();
        EXPECT_FALSE(waiting.Pending()) << names[i];
        EXPECT_EQ(waiting.width, made[i]->width) << names[i];
        EXPECT_EQ(waiting.height, made[i]->height) << names[i];
        EXPECT_TRUE(waiting.pixels == made[i]->pixels) << names[i];
        // A picture made for its name only has no pixels and is not pending either, so empty
        // pixels alone do not mean that something is still to come.
        EXPECT_FALSE(named[i]->Pending()) << names[i] << ": a headless stand-in is never made";
        EXPECT_TRUE(named[i]->pixels.empty()) << names[i];
    }
}

// Compares four ways to the same clips: deferred, made at once, names only, and MakeSounds, which
// returns each clip with its name. The index pairs them up, so each way must keep the order of
// SoundGenerator::kClips.
TEST(ContentGeneratedAssets, DeferredSoundsWaitForTheirFirstUseAndAreThenTheOnesMadeAtOnce)
{
    const std::vector<std::unique_ptr<AudioClip>> deferred = GeneratedAssets::SoundsFor(GeneratedAssets::Media::Deferred);
    const std::vector<std::unique_ptr<AudioClip>> made = GeneratedAssets::SoundsFor(GeneratedAssets::Media::Made);
    const std::vector<std::unique_ptr<AudioClip>> named =
        GeneratedAssets::SoundsFor(GeneratedAssets::Media::NamesOnly);
    const std::vector<GeneratedSound> together = MakeSounds();
    ASSERT_EQ(deferred.size(), std::size(SoundGenerator::kClips));
    ASSERT_EQ(together.size(), std::size(SoundGenerator::kClips));
    for (size_t i = 0; i < deferred.size(); ++i)
    {
        const char* name = SoundGenerator::kClips[i];
        AudioClip& waiting = *deferred[i];
        EXPECT_TRUE(waiting.Pending()) << name;
        EXPECT_TRUE(waiting.samples.empty()) << name;
        waiting.Realize();
        EXPECT_FALSE(waiting.Pending()) << name;
        // Two empty clips would compare equal on the next line, so the samples must first be shown
        // to exist.
        EXPECT_FALSE(waiting.samples.empty()) << name;
        EXPECT_TRUE(waiting.samples == made[i]->samples) << name;
        EXPECT_EQ(together[i].name, std::string(name));
        EXPECT_TRUE(together[i].clip->samples == made[i]->samples) << name;
        EXPECT_FALSE(named[i]->Pending()) << name << ": a headless stand-in is never made";
        EXPECT_TRUE(named[i]->samples.empty()) << name;
    }
    // An unknown name gives null, not a silent clip.
    EXPECT_EQ(MakeSound("no such clip"), nullptr);
}

// The dial faces are marked with the race display's windows and scales once the templates are
// loaded: a face still waiting for its maker then waits to be made marked, and the waiting
// pictures are made one at a time, as a frame does.
class DeferredDialFaces : public PackagedContent
{
};

TEST_F(DeferredDialFaces, AFaceMarkedWhileItWaitsIsMadeMarked)
{
    // One face for MarkTachometerFace and two for MarkSpeedometerFaces, so both marking calls are
    // covered.
    const char* marked[] = {GeneratedAssets::kDialFaces[0], GeneratedAssets::kSpeedometerFaces[0],
                            GeneratedAssets::kSpeedometerFaces[1]};
    // The finished, marked faces are copied before being cleared; they are the result the deferred
    // route must reproduce.
    std::vector<std::vector<unsigned char>> eager;
    for (const char* name : marked)
    {
        Texture* face = TheResources().Find<Texture>(name);
        ASSERT_NE(face, nullptr) << name;
        ASSERT_FALSE(face->pixels.empty()) << name;
        eager.push_back(face->pixels);
        // As a host without threads has it: the plain face's maker, no pixels yet.
        face->pixels.clear();
        // The maker runs long after this loop, so it holds its own copy of the name. It produces
        // only the plain face; the marks have to come from the calls below.
        face->maker = [name = std::string(name)](Texture& t)
        {
            const std::unique_ptr<Texture> plain = Generated::MakePicture(name);
            t.width = plain->width;
            t.height = plain->height;
            t.pixels = plain->pixels;
        };
    }
    // These calls come after the makers are set and before anything is made, so there are no
    // pixels to draw on yet and the marks must wait along with the face.
    GeneratedAssets::MarkTachometerFace();
    GeneratedAssets::MarkSpeedometerFaces();
    for (const char* name : marked)
        EXPECT_TRUE(TheResources().Find<Texture>(name)->pixels.empty())
            << name << " is made only when wanted";

    std::set<std::string> madeNow;
    // After each step, notes which faces have their pixels. The set counts a face once although
    // later rounds see it again, and other pictures that happen to be waiting are made too but not
    // counted.
    while (GeneratedAssets::MakeNextDeferred())
        for (const char* name : marked)
            if (!TheResources().Find<Texture>(name)->pixels.empty())
                madeNow.insert(name);
    EXPECT_EQ(madeNow.size(), std::size(marked));
    for (size_t i = 0; i < std::size(marked); ++i)
    {
        const Texture* face = TheResources().Find<Texture>(marked[i]);
        EXPECT_FALSE(face->Pending()) << marked[i];
        EXPECT_TRUE(face->pixels == eager[i]) << marked[i] << " is made with its marks";
    }
    EXPECT_FALSE(GeneratedAssets::MakeNextDeferred()) << "nothing is left to make";
}

// Content holds plain pointers to registered assets, so a second Register must leave each object
// at its address. The pointers themselves are compared here, not the pictures or meshes.
TEST(ContentGeneratedAssets, RegisteringAgainKeepsTheAssetsContentAlreadyPointsAt)
{
    GeneratedAssets::Register();
    const Texture* avatar = TheResources().Find<Texture>(GeneratedAssets::kAvatars[0]);
    const Mesh* wheel = TheResources().Find<Mesh>("car_wheel");
    GeneratedAssets::Register();
    EXPECT_EQ(TheResources().Find<Texture>(GeneratedAssets::kAvatars[0]), avatar);
    EXPECT_EQ(TheResources().Find<Mesh>("car_wheel"), wheel);
}
}   // namespace
