/*
 * Starts child processes with posix_spawn, sends their output to files and turns the wait status
 * into a ProcessResult. RunProcess chains StartProcess and WaitProcess over one output directory;
 * a caller that uses the two separately must name the same directory to both, since the result's
 * text is read back from the files there. Files, unlike pipes, never block a child that prints a
 * lot while nobody reads. The other functions prepare a run: they find a program and wrap a
 * command in a virtual display.
 */
#include "GameProcess.h"

#include "support/Files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <sstream>

extern char** environ;

pid_t StartProcess(const std::vector<std::string>& args, const ProcessOptions& options)
{
    if (args.empty() || options.outputDirectory.empty())
        return -1;
    // posix_spawn takes arrays of char*, so the strings are copied here; argStore must outlive the
    // call and stay unchanged once argv points into it.
    std::vector<std::string> argStore = args;
    std::vector<char*> argv;
    for (std::string& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e)
    {
        const std::string entry = *e;
        // An inherited variable named in options.env is dropped whatever its new value, so none
        // appears twice: with A set to "" and B to "2", A vanishes and B comes once, as B=2.
        if (!options.env.count(entry.substr(0, entry.find('='))))
            envStore.push_back(entry);
    }
    for (const auto& [name, value] : options.env)
        if (!value.empty())
            envStore.push_back(name + "=" + value);
    // Pointers are taken only once envStore is complete, because a push_back that reallocates
    // would leave earlier ones dangling.
    std::vector<char*> envp;
    for (std::string& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::filesystem::path dir = options.outputDirectory;
    const std::string outPath = (dir / "stdout.txt").string();
    const std::string errPath = (dir / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order added, so a relative outputDirectory is resolved before the
    // child changes directory.
    if (!options.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number, not -1, so pid counts only when the result is 0.
    return spawned == 0 ? pid : -1;
}

ProcessResult WaitProcess(pid_t pid, const std::string& outputDirectory)
{
    ProcessResult result;
    int wstatus = 0;
    // waitpid takes 0 and negative values as "any child" of some group, so a failed start must not
    // reach it.
    if (pid <= 0 || waitpid(pid, &wstatus, 0) != pid)
        return result;
    if (WIFEXITED(wstatus))
        result.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus))
        result.signal = WTERMSIG(wstatus);
    const std::filesystem::path dir = outputDirectory;
    result.out = ReadFile(dir / "stdout.txt");
    result.err = ReadFile(dir / "stderr.txt");
    return result;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options)
{
    ProcessOptions used = options;
    // Only a directory made here is removed at the end; one the caller named keeps its files.
    const bool ownDirectory = used.outputDirectory.empty();
    if (ownDirectory)
        used.outputDirectory = MakeScratchDir("dragstrip-proc").string();
    ProcessResult result;
    const pid_t pid = StartProcess(argv, used);
    if (pid > 0)
        result = WaitProcess(pid, used.outputDirectory);
    else
        result.err = "cannot start " + (argv.empty() ? std::string("(nothing)") : argv[0]);
    if (ownDirectory && !used.outputDirectory.empty())
        std::filesystem::remove_all(used.outputDirectory);
    return result;
}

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

namespace
{
// Where the virtual displays' keys go: one directory for the whole test process, removed at its
// end. Left to itself xvfb-run makes a temporary directory of its own for each run and, when many
// runs at once leave it unable to remove it, ends with its own status (5) in place of the game's.
std::string NextDisplayKeyFile()
{
    static const ScratchDir directory("dragstrip-test-displays");
    // Atomic, so calls from several threads still get different names: Xauthority-0, Xauthority-1
    // and so on.
    static std::atomic<int> next{0};
    const std::filesystem::path file = directory.path / ("Xauthority-" + std::to_string(next++));
    WriteFile(file, "");   // xauth wants the file to be there
    return file.string();
}
}   // namespace

std::vector<std::string> OnVirtualDisplay(const std::string& xvfbRun, const std::string& screen,
                                          const std::vector<std::string>& argv)
{
    // -a picks a free display number, -f names the key file and -s passes the screen to the X
    // server; the command itself must come last.
    std::vector<std::string> wrapped = {
        xvfbRun, "-a", "-f", NextDisplayKeyFile(), "-s", "-screen 0 " + screen};
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
}
