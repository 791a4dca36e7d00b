#include "platform/Http.h"

// The browser build fetches through the page instead (WebHttp.cpp).
#ifndef __EMSCRIPTEN__

#include "platform/Log.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>
#include <mutex>
#include <type_traits>

namespace
{
constexpr long kDefaultTimeoutMilliseconds = 10000;
// libcurl is opened when the first address is checked or fetched, not at the game's start: the
// library and its TLS chain (dozens of shared objects) cost the dynamic loader more than 10 ms
// of every start, for a connection check that runs rarely. The package still depends on it.
constexpr const char* kCurlLibrary = "libcurl.so.4";

// The few functions used, looked up by name in the loaded library.
struct CurlApi
{
    CURLcode (*globalInit)(long flags) = nullptr;
    CURLU* (*url)() = nullptr;
    void (*urlCleanup)(CURLU* handle) = nullptr;
    CURLUcode (*urlSet)(CURLU* handle, CURLUPart what, const char* part, unsigned int flags) = nullptr;
    CURLUcode (*urlGet)(const CURLU* handle, CURLUPart what, char** part, unsigned int flags) = nullptr;
    void (*freeText)(void* p) = nullptr;
    CURL* (*easyInit)() = nullptr;
    void (*easyCleanup)(CURL* handle) = nullptr;
    CURLcode (*easySetopt)(CURL* handle, CURLoption option, ...) = nullptr;
    CURLcode (*easyPerform)(CURL* handle) = nullptr;
    CURLcode (*easyGetinfo)(CURL* handle, CURLINFO info, ...) = nullptr;
    const char* (*easyStrerror)(CURLcode code) = nullptr;
};

// Loaded and initialised once, on first use from any thread; null when that failed (logged once).
const CurlApi* Curl()
{
    static std::once_flag once;
    static CurlApi api;
    static bool ok = false;
    std::call_once(
        once,
        []
        {
            void* library = dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
            const auto find = [library](auto& function, const char* name)
            {
                function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                    library ? dlsym(library, name) : nullptr);
                return function != nullptr;
            };
            ok = library && find(api.globalInit, "curl_global_init") && find(api.url, "curl_url") &&
                 find(api.urlCleanup, "curl_url_cleanup") && find(api.urlSet, "curl_url_set") &&
                 find(api.urlGet, "curl_url_get") && find(api.freeText, "curl_free") &&
                 find(api.easyInit, "curl_easy_init") && find(api.easyCleanup, "curl_easy_cleanup") &&
                 find(api.easySetopt, "curl_easy_setopt") && find(api.easyPerform, "curl_easy_perform") &&
                 find(api.easyGetinfo, "curl_easy_getinfo") && find(api.easyStrerror, "curl_easy_strerror");
            if (!ok)
            {
                const char* why = dlerror();
                LogWarning(std::string("web addresses can be neither checked nor fetched: ") + kCurlLibrary +
                           " cannot be loaded" + (why ? std::string(" (") + why + ")" : ""));
                return;
            }
            ok = api.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
            if (!ok)
                LogWarning("web addresses can be neither checked nor fetched: libcurl does not start");
        });
    return ok ? &api : nullptr;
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
    void operator()(CURLU* url) const { Curl()->urlCleanup(url); }
};
struct EasyDeleter
{
    void operator()(CURL* easy) const { Curl()->easyCleanup(easy); }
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
    if (url.empty() || url.find('\0') != std::string::npos)
        return false;
    const CurlApi* curl = Curl();
    if (!curl)
        return false;
    const std::unique_ptr<CURLU, UrlDeleter> parsed(curl->url());
    if (!parsed || curl->urlSet(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return false;
    char* scheme = nullptr;
    char* host = nullptr;
    bool ok = curl->urlGet(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
              curl->urlGet(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK;
    ok = ok && host && *host && scheme &&
         (EqualsIgnoringCase(scheme, "http") || EqualsIgnoringCase(scheme, "https"));
    curl->freeText(scheme);
    curl->freeText(host);
    return ok;
}

HttpResponse HttpGet(const std::string& url, const HttpOptions& options)
{
    try
    {
        const CurlApi* curl = Curl();
        if (!curl)
            return Fail(std::string(kCurlLibrary) + " cannot be loaded");
        if (!IsWebAddress(url))
        {
            HttpResponse refused;
            refused.outcome = HttpOutcome::NotAllowed;
            refused.error = "not an http or https address";
            return refused;
        }
        const std::unique_ptr<CURL, EasyDeleter> easy(curl->easyInit());
        if (!easy)
            return Fail("could not start an HTTP transfer");

        HttpResponse response;
        Sink sink{&response.body, options.maxBodyBytes, false};
        char errorText[CURL_ERROR_SIZE] = {};
        const long timeout =
            options.timeoutMilliseconds > 0 ? options.timeoutMilliseconds : kDefaultTimeoutMilliseconds;
        CURL* h = easy.get();
        curl->easySetopt(h, CURLOPT_URL, url.c_str());
        curl->easySetopt(h, CURLOPT_HTTPGET, 1L);
        // Only web schemes, for the first request and for every redirect: a server must not be
        // able to send us on to file:// or anything else libcurl happens to speak.
        curl->easySetopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl->easySetopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl->easySetopt(h, CURLOPT_FOLLOWLOCATION, options.maxRedirects > 0 ? 1L : 0L);
        curl->easySetopt(h, CURLOPT_MAXREDIRS, std::max(0L, options.maxRedirects));
        curl->easySetopt(h, CURLOPT_TIMEOUT_MS, timeout);
        // Time-outs without signals, so a GET on any thread leaves the others alone.
        curl->easySetopt(h, CURLOPT_NOSIGNAL, 1L);
        curl->easySetopt(h, CURLOPT_USERAGENT, "dragstrip");
        curl->easySetopt(h, CURLOPT_WRITEFUNCTION, &Write);
        curl->easySetopt(h, CURLOPT_WRITEDATA, &sink);
        curl->easySetopt(h, CURLOPT_ERRORBUFFER, errorText);

        const CURLcode code = curl->easyPerform(h);
        if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && sink.truncated))
            return Fail(errorText[0] ? std::string(errorText) : std::string(curl->easyStrerror(code)));

        curl->easyGetinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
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
