#include "platform/Http.h"

// The browser build fetches through the page instead (WebHttp.cpp).
#ifndef __EMSCRIPTEN__

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>
#include <mutex>

namespace
{
constexpr long kDefaultTimeoutMilliseconds = 10000;

bool GlobalInit()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

bool EqualsIgnoringCase(const char* text, const char* lower)
{
    for (; *text && *lower; ++text, ++lower)
        if (std::tolower(static_cast<unsigned char>(*text)) != *lower)
            return false;
    return *text == *lower;
}

struct UrlDeleter
{
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct EasyDeleter
{
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

struct Sink
{
    std::string* body = nullptr;
    std::size_t limit = 0;
    bool truncated = false;
};

// Runs on libcurl's stack: nothing may be thrown through it.
std::size_t Write(char* data, std::size_t size, std::size_t count, void* user)
{
    Sink& sink = *static_cast<Sink*>(user);
    const std::size_t bytes = size * count;
    try
    {
        const std::size_t room = sink.limit - std::min(sink.limit, sink.body->size());
        const std::size_t kept = std::min(room, bytes);
        sink.body->append(data, kept);
        if (kept < bytes)
        {
            sink.truncated = true;
            return kept;   // fewer bytes than offered ends the transfer
        }
        return bytes;
    }
    catch (...)
    {
        return 0;
    }
}

HttpResponse Fail(std::string error)
{
    HttpResponse response;
    response.outcome = HttpOutcome::Failed;
    response.error = std::move(error);
    return response;
}
}   // namespace

bool IsWebAddress(const std::string& url)
{
    // A NUL inside would cut the address short where libcurl reads it.
    if (url.empty() || url.find('\0') != std::string::npos || !GlobalInit())
        return false;
    const std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return false;
    char* scheme = nullptr;
    char* host = nullptr;
    bool ok = curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
              curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK;
    ok = ok && host && *host && scheme &&
         (EqualsIgnoringCase(scheme, "http") || EqualsIgnoringCase(scheme, "https"));
    curl_free(scheme);
    curl_free(host);
    return ok;
}

HttpResponse HttpGet(const std::string& url, const HttpOptions& options)
{
    try
    {
        if (!IsWebAddress(url))
        {
            HttpResponse refused;
            refused.outcome = HttpOutcome::NotAllowed;
            refused.error = "not an http or https address";
            return refused;
        }
        const std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
        if (!easy)
            return Fail("could not start an HTTP transfer");

        HttpResponse response;
        Sink sink{&response.body, options.maxBodyBytes, false};
        char errorText[CURL_ERROR_SIZE] = {};
        const long timeout =
            options.timeoutMilliseconds > 0 ? options.timeoutMilliseconds : kDefaultTimeoutMilliseconds;
        CURL* h = easy.get();
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        // Only web schemes, for the first request and for every redirect: a server must not be
        // able to send us on to file:// or anything else libcurl happens to speak.
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, options.maxRedirects > 0 ? 1L : 0L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, std::max(0L, options.maxRedirects));
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeout);
        // Time-outs without signals, so a GET on any thread leaves the others alone.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_USERAGENT, "dragstrip");
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Write);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);

        const CURLcode code = curl_easy_perform(h);
        if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && sink.truncated))
            return Fail(errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code)));

        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
        response.outcome = HttpOutcome::Response;
        response.truncated = sink.truncated;
        return response;
    }
    catch (const std::exception& e)
    {
        return Fail(e.what());
    }
    catch (...)
    {
        return Fail("unexpected failure");
    }
}
#endif
