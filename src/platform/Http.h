#pragma once
// One blocking HTTP GET through libcurl, for http and https addresses only. libcurl is loaded on
// the first call of either function below; without it no address is a web address and every GET
// fails, after one warning in the log.
//
// Never throws. The outcome says which of three things happened: the address was refused before
// anything was sent, the transfer failed (no network, unknown host, refused connection,
// time-out, bad certificate, a redirect to a scheme other than http or https), or a response
// arrived, whatever its status code. Safe to call from any thread.

#include <cstddef>
#include <string>

enum class HttpOutcome
{
    Response,     // a response arrived: status and body are valid
    NotAllowed,   // not an http or https address: nothing was sent
    Failed        // the transfer did not complete; error says why
};

struct HttpOptions
{
    // Whole transfer, connecting included. Never 0: a GET must not hang the caller for ever.
    long timeoutMilliseconds = 10000;
    // Redirects are followed up to this many times, to http and https addresses only.
    long maxRedirects = 5;
    // The body is kept up to this many bytes; the transfer stops there and the response is
    // marked truncated (a caller that needs only the start of a page saves the rest).
    std::size_t maxBodyBytes = 4 * 1024 * 1024;
};

struct HttpResponse
{
    HttpOutcome outcome = HttpOutcome::Failed;
    long status = 0;
    std::string body;
    bool truncated = false;
    std::string error;
};

// True for a well-formed absolute address whose scheme is http or https (in any case).
bool IsWebAddress(const std::string& url);

HttpResponse HttpGet(const std::string& url, const HttpOptions& options = {});
