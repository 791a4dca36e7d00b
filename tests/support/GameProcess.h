#pragma once
// Runs a program (normally the game binary) as a child process without a shell, with a changed
// environment, and collects its exit status and what it printed. The end-to-end tests start the
// real game this way.

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

struct ProcessResult
{
    int status = -1;   // exit status, or -1 when the process did not exit normally
    int signal = 0;    // the signal that ended it, or 0
    std::string out;
    std::string err;
};

struct ProcessOptions
{
    // Variables to set; an empty value removes the variable from the child's environment.
    std::map<std::string, std::string> env;
    std::string workingDirectory;   // empty: the test's own
    std::string outputDirectory;    // where stdout.txt / stderr.txt are kept; empty: a fresh temporary one
};

// Starts argv[0] (a path, not looked up on PATH) and returns at once; -1 when it cannot start.
// The child's output goes to <outputDirectory>/stdout.txt and stderr.txt.
pid_t StartProcess(const std::vector<std::string>& argv, const ProcessOptions& options);

// Waits for a child started by StartProcess and reads its output back from outputDirectory.
ProcessResult WaitProcess(pid_t pid, const std::string& outputDirectory);

// StartProcess and WaitProcess in one.
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// The full path of a program on PATH, or "" when there is none.
std::string FindOnPath(const std::string& program);

// argv run by xvfb-run (found with FindOnPath) on a virtual X display of its own with one screen
// of `screen`, as "1280x720x24" (width x height x depth).
std::vector<std::string> OnVirtualDisplay(const std::string& xvfbRun, const std::string& screen,
                                          const std::vector<std::string>& argv);
