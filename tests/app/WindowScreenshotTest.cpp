// The real game binary with its window: a screenshot of the first scene taken under a virtual X
// display (xvfb-run, Mesa's software OpenGL), and the refusal when there is no display at all.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
struct RunResult
{
    int status = -1;
    std::string err;
};

std::string FindOnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
    {
        const std::filesystem::path candidate = std::filesystem::path(dir) / program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return "";
}

class WindowScreenshot : public ::testing::Test
{
protected:
    std::filesystem::path root;

    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "dragstrip-window-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // Runs argv (no shell) with the environment less `remove` plus `add`; collects stderr.
    RunResult Run(std::vector<std::string> args, const std::set<std::string>& remove,
                  const std::map<std::string, std::string>& add = {})
    {
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envStore;
        for (char** e = environ; *e; ++e)
        {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (!remove.count(name) && !add.count(name))
                envStore.push_back(entry);
        }
        for (const auto& [name, value] : add)
            envStore.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& e : envStore)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        const std::string errPath = (root / "stderr.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        RunResult result;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0) << "cannot start " << argv[0];
        if (spawned != 0)
            return result;
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        if (WIFEXITED(wstatus))
            result.status = WEXITSTATUS(wstatus);
        std::ifstream in(errPath);
        std::ostringstream text;
        text << in.rdbuf();
        result.err = text.str();
        return result;
    }
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}
}   // namespace

TEST_F(WindowScreenshot, TheFirstSceneIsDrawnAndWrittenAsAPicture)
{
    const std::string xvfbRun = FindOnPath("xvfb-run");
    if (xvfbRun.empty())
        GTEST_SKIP() << "xvfb-run is not installed (./setup installs xvfb)";
    const std::filesystem::path shot = root / "shot.png";
    // The tests run with SDL's dummy video driver; the game must find the virtual display itself.
    const RunResult r = Run({xvfbRun, "-a", "-s", "-screen 0 1280x720x24", DRAGSTRIP_EXE, "--data-dir",
                             (root / "data").string(), "--seed", "1", "--screenshot", shot.string(), "--at-frame", "20"},
                            {"SDL_VIDEODRIVER"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "wrote frame 20 (1280 x 720)")) << r.err;
    EXPECT_TRUE(Contains(r.err, "first frame drawn")) << r.err;

    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->w, 1280);
    EXPECT_EQ(picture->h, 720);

    // Not a blank frame: many colours (counted in steps of 16 per channel), and the glyphs of the
    // labels: near-white pixels, each row of them broken by darker ones as letters are.
    std::set<uint32_t> colours;
    int whitish = 0, rowsWithText = 0;
    SDL_LockSurface(picture);
    for (int y = 0; y < picture->h; ++y)
    {
        const auto* row = static_cast<const unsigned char*>(picture->pixels) + y * picture->pitch;
        int whiteInRow = 0, edges = 0;
        bool wasWhite = false;
        for (int x = 0; x < picture->w; ++x)
        {
            const unsigned char* p = row + x * 4;
            colours.insert(uint32_t(p[0] >> 4) << 8 | uint32_t(p[1] >> 4) << 4 | uint32_t(p[2] >> 4));
            const bool white = p[0] > 225 && p[1] > 225 && p[2] > 225;
            whiteInRow += white ? 1 : 0;
            edges += white != wasWhite ? 1 : 0;
            wasWhite = white;
        }
        whitish += whiteInRow;
        rowsWithText += whiteInRow > 0 && edges >= 10 ? 1 : 0;
    }
    SDL_UnlockSurface(picture);
    SDL_FreeSurface(picture);
    EXPECT_GE(colours.size(), 12u);
    EXPECT_GT(whitish, 500);
    EXPECT_GE(rowsWithText, 10);

    // A run that ends before the asked frame says so and fails.
    const RunResult early = Run({xvfbRun, "-a", "-s", "-screen 0 1280x720x24", DRAGSTRIP_EXE, "--data-dir",
                                 (root / "data").string(), "--max-seconds", "0.05", "--screenshot",
                                 (root / "never.png").string(), "--at-frame", "100000"},
                                {"SDL_VIDEODRIVER"});
    EXPECT_EQ(early.status, 1) << early.err;
    EXPECT_TRUE(Contains(early.err, "before frame 100000")) << early.err;
    EXPECT_FALSE(std::filesystem::exists(root / "never.png"));
}

TEST_F(WindowScreenshot, WithoutADisplayTheGameSaysWhatIsMissingAndExitsWithTwo)
{
    const std::filesystem::path data = root / "data";
    struct Case
    {
        std::map<std::string, std::string> env;
        std::string missing;
    };
    const Case cases[] = {
        {{}, "no display"},                             // no DISPLAY: SDL would fall back on an invisible window
        {{{"SDL_VIDEODRIVER", "dummy"}}, "no display"},
        {{{"SDL_VIDEODRIVER", "none-such"}}, "no display"},
    };
    for (const Case& c : cases)
    {
        const RunResult r = Run({DRAGSTRIP_EXE, "--data-dir", data.string(), "--max-seconds", "0.1"},
                                {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, c.env);
        const std::string what = c.env.empty() ? "no DISPLAY" : c.env.begin()->second;
        EXPECT_EQ(r.status, 2) << what << ": " << r.err;
        EXPECT_TRUE(Contains(r.err, c.missing)) << what << ": " << r.err;
        EXPECT_TRUE(Contains(r.err, "--headless")) << what << ": " << r.err;
        // One message, before anything is started or written.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(data)) << what;
    }
}
