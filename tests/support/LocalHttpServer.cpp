/*
 * Answers HTTP requests on the loopback interface from one background thread, and can also hold a
 * port that refuses connections. The constructor binds and listens before it starts Serve, so the
 * port is settled before the thread exists and clients may connect once the constructor returns.
 * Serve accepts a connection, passes it to Answer and closes it; Answer records the path, calls
 * the handler on the server's thread and sends the reply. The atomic stop flag lets the destructor
 * end the loops that wait for a client.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace
{
int BindLoopback(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free port; getsockname then tells which one it gave, in network
    // byte order.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

const char* Reason(int status)
{
    switch (status)
    {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

void SendAll(int fd, const std::string& data)
{
    // send may take only part of the data, so each round goes on from the offset reached; an error
    // leaves the rest unsent.
    std::size_t sent = 0;
    while (sent < data.size())
    {
        // MSG_NOSIGNAL: a client that hangs up early must not kill the test process.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += std::size_t(n);
    }
}
}   // namespace

LocalHttpServer::LocalHttpServer(Handler h) : handler(std::move(h))
{
    listenFd = BindLoopback(port);
    if (listenFd >= 0 && ::listen(listenFd, 8) != 0)
    {
        ::close(listenFd);
        // -1 makes Ok() false and keeps the thread from being started.
        listenFd = -1;
    }
    if (listenFd >= 0)
        thread = std::thread(&LocalHttpServer::Serve, this);
}

LocalHttpServer::~LocalHttpServer()
{
    // The thread must be joined before listenFd is closed, because Serve still polls it; the short
    // timeouts in the loops bring them back to this flag.
    stop = true;
    if (thread.joinable())
        thread.join();
    if (listenFd >= 0)
        ::close(listenFd);
}

std::string LocalHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

std::vector<std::string> LocalHttpServer::Paths() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return paths;
}

void LocalHttpServer::Serve()
{
    while (!stop)
    {
        pollfd p{listenFd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        Answer(fd);
        ::close(fd);
    }
}

void LocalHttpServer::Answer(int fd)
{
    std::string request;
    char buffer[1024];
    // A request can arrive in pieces, so reading goes on until the blank line that ends the
    // headers; a body is not waited for.
    while (request.find("\r\n\r\n") == std::string::npos && !stop)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        request.append(buffer, std::size_t(n));
    }
    // "GET /path HTTP/1.1"
    const std::size_t first = request.find(' ');
    // For "GET /a HTTP/1.1" first is 3 and second is 6, so the path is the 2 characters from index
    // 4; without two spaces the path is empty.
    const std::size_t second = first == std::string::npos ? first : request.find(' ', first + 1);
    const std::string path =
        second == std::string::npos ? std::string() : request.substr(first + 1, second - first - 1);
    {
        // Paths() reads the list from other threads. Recording comes before the handler, so a
        // request left hanging is listed too.
        const std::lock_guard<std::mutex> lock(mutex);
        paths.push_back(path);
    }
    const LocalHttpReply reply = handler(path);
    if (reply.hang)
    {
        // The connection stays open until the server is destroyed, and as there is one thread, no
        // other request is answered meanwhile.
        while (!stop)
            ::usleep(10000);
        return;
    }
    std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
    response += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    response += "Connection: close\r\n";
    for (const std::string& header : reply.headers)
        response += header + "\r\n";
    response += "\r\n";
    response += reply.body;
    SendAll(fd, response);
}

ClosedLocalPort::ClosedLocalPort()
{
    fd = BindLoopback(port);
}

ClosedLocalPort::~ClosedLocalPort()
{
    if (fd >= 0)
        ::close(fd);
}

std::string ClosedLocalPort::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port) + path;
}
