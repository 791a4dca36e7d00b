#pragma once
// A tiny HTTP server for tests: listens on 127.0.0.1 on a port the system picks, answers each
// request from a handler on its own thread, one connection at a time, and closes the
// connection after each answer. Nothing else is ever contacted.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct LocalHttpReply
{
    int status = 200;
    std::string body;
    std::vector<std::string> headers;   // extra header lines, "Name: value"
    bool hang = false;                  // accept and read the request, then never answer
};

class LocalHttpServer
{
public:
    using Handler = std::function<LocalHttpReply(const std::string& path)>;

    explicit LocalHttpServer(Handler handler);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    bool Ok() const { return listenFd >= 0; }
    int Port() const { return port; }
    // "http://127.0.0.1:<port>" followed by path.
    std::string Url(const std::string& path) const;
    // The request paths seen so far, in order.
    std::vector<std::string> Paths() const;

private:
    void Serve();
    void Answer(int fd);

    Handler handler;
    int listenFd = -1;
    int port = 0;
    std::atomic<bool> stop{false};
    mutable std::mutex mutex;
    std::vector<std::string> paths;
    std::thread thread;
};

// A port on 127.0.0.1 that is bound but not listening, so connecting to it is refused; held
// for the fixture's lifetime so no one else takes it meanwhile.
class ClosedLocalPort
{
public:
    ClosedLocalPort();
    ~ClosedLocalPort();
    ClosedLocalPort(const ClosedLocalPort&) = delete;
    ClosedLocalPort& operator=(const ClosedLocalPort&) = delete;
    int Port() const { return port; }
    std::string Url(const std::string& path) const;

private:
    int fd = -1;
    int port = 0;
};
