#include "platform/Log.h"

#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>

namespace
{
constexpr std::size_t kRecentLimit = 1000;

struct LogState
{
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::string path;              // of the open file
    std::uintmax_t rotateAt = 0;   // its bound
    std::uintmax_t size = 0;       // its bytes so far
    bool quiet = false;
    bool verbose = false;
    std::deque<std::string> recent;
};

// Never destroyed: destructors of other statics, and background threads still running at
// exit, may log after this file's statics would have gone.
LogState& State()
{
    static LogState* const state = new LogState;
    return *state;
}

// One call is one line: line breaks and other control characters in a message (a file name,
// a text from the network) would split it or smuggle in a fake line, so they become spaces.
std::string OneLine(const std::string& text)
{
    std::string line = text;
    for (char& c : line)
    {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            c = ' ';
    }
    return line;
}

// A plain line is for the log file; the terminal shows it only when verbose.
enum class Reach
{
    LogFile,
    Terminal
};

// The file at `path` becomes "<path>.old", replacing the one before; false when it cannot.
bool SetAside(const std::string& path)
{
    std::error_code error;
    std::filesystem::rename(path, path + ".old", error);
    return !error;
}

// The open file is set aside and a fresh one takes its place, so a long run keeps its latest
// lines in at most twice the bound. When that cannot be done the file goes on as it is, and the
// next try is after another bound's worth of lines.
void Rotate(LogState& s)
{
    s.size = 0;
    if (!SetAside(s.path))
        return;
    if (std::FILE* fresh = std::fopen(s.path.c_str(), "a"))
    {
        std::fclose(s.file);
        s.file = fresh;
    }
    // Otherwise the lines go on into the renamed file: late, but not lost.
}

void Write(const std::string& line, Reach reach)
{
    LogState& s = State();
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.quiet && (reach == Reach::Terminal || s.verbose))
        std::fprintf(stderr, "[dragstrip] %s\n", line.c_str());
    if (s.file != nullptr)
    {
        // Set aside before the line that would take the file past its bound; a file holds at
        // least one line, however long.
        const std::uintmax_t bytes = line.size() + 1;
        if (s.size > 0 && s.size + bytes > s.rotateAt)
            Rotate(s);
        s.size += bytes;
        std::fprintf(s.file, "%s\n", line.c_str());
        // Flushed line by line so that the lines before a crash are on disk.
        std::fflush(s.file);
    }
    s.recent.push_back(line);
    if (s.recent.size() > kRecentLimit)
        s.recent.pop_front();
}
}   // namespace

void Log(const std::string& line)
{
    Write(OneLine(line), Reach::LogFile);
}

void LogNotice(const std::string& line)
{
    Write(OneLine(line), Reach::Terminal);
}

void LogWarning(const std::string& line)
{
    Write("warning: " + OneLine(line), Reach::Terminal);
}

void LogError(const std::string& line)
{
    Write("error: " + OneLine(line), Reach::Terminal);
}

bool OpenLogFile(const std::string& path, std::uintmax_t rotateAt)
{
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || (size >= rotateAt && SetAside(path)))   // when it cannot be set aside, it is appended to
        size = 0;
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (file == nullptr)
        return false;
    LogState& s = State();
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (s.file != nullptr)
        std::fclose(s.file);
    s.file = file;
    s.path = path;
    s.rotateAt = rotateAt;
    // A file left past the bound (it could not be set aside) is tried again at the next line.
    s.size = size;
    return true;
}

void CloseLogFile()
{
    LogState& s = State();
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (s.file != nullptr)
        std::fclose(s.file);
    s.file = nullptr;
}

void SetLogQuiet(bool quiet)
{
    LogState& s = State();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.quiet = quiet;
}

void SetLogVerbose(bool verbose)
{
    LogState& s = State();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.verbose = verbose;
}

std::vector<std::string> RecentLogLines()
{
    LogState& s = State();
    const std::lock_guard<std::mutex> lock(s.mutex);
    return {s.recent.begin(), s.recent.end()};
}

void ClearRecentLog()
{
    LogState& s = State();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.recent.clear();
}
