// HTTP in the browser build: the page's fetch, with the time-out done by aborting it. The frame
// loop runs under Asyncify, so the call waits for the answer as the desktop's blocking GET does
// while the page goes on drawing nothing new. The browser follows redirects itself (to http and
// https only) and refuses answers of other sites that do not allow this one to read them.
#ifdef __EMSCRIPTEN__

#include "platform/Http.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

namespace
{
// The bodies below are JavaScript, which clang-format would take apart as C++.
// clang-format off

// Whether the browser's own parser takes the text as an absolute http or https address.
EM_JS(int, ParsesAsWebAddress, (const char* text), {
    try {
        const url = new URL(UTF8ToString(text));
        return (url.protocol == "http:" || url.protocol == "https:") && url.hostname != "" ? 1 : 0;
    } catch (e) {
        return 0;
    }
});

// Returns the body (malloc'd; null when the transfer failed, with a malloc'd reason in *error).
EM_ASYNC_JS(char*, FetchBody, (const char* address, int timeoutMs, int maxBytes, int* status, int* length,
                               int* truncated, char** error), {
    const controller = new AbortController();
    const timer = setTimeout(function() { controller.abort(); }, timeoutMs);
    try {
        const response = await fetch(UTF8ToString(address), {signal: controller.signal, cache: "no-store"});
        const chunks = [];
        let total = 0;
        let cut = false;
        const reader = response.body ? response.body.getReader() : null;
        while (reader) {
            const part = await reader.read();
            if (part.done)
                break;
            const room = maxBytes - total;
            if (part.value.length > room) {
                chunks.push(part.value.subarray(0, room));
                total += room;
                cut = true;
                reader.cancel();
                break;
            }
            chunks.push(part.value);
            total += part.value.length;
        }
        clearTimeout(timer);
        const body = _malloc(total + 1);
        let at = body;
        for (const chunk of chunks) {
            HEAPU8.set(chunk, at);
            at += chunk.length;
        }
        HEAP32[status >> 2] = response.status;
        HEAP32[length >> 2] = total;
        HEAP32[truncated >> 2] = cut ? 1 : 0;
        return body;
    } catch (e) {
        clearTimeout(timer);
        const why = controller.signal.aborted ? "timed out after " + timeoutMs + " ms" : String(e.message || e);
        const bytes = lengthBytesUTF8(why) + 1;
        const text = _malloc(bytes);
        stringToUTF8(why, text, bytes);
        HEAP32[error >> 2] = text;
        return 0;
    }
});
// clang-format on

constexpr long kDefaultTimeoutMilliseconds = 10000;

struct Free
{
    void operator()(char* p) const { std::free(p); }
};
}   // namespace

bool IsWebAddress(const std::string& url)
{
    return !url.empty() && url.find('\0') == std::string::npos && ParsesAsWebAddress(url.c_str()) != 0;
}

HttpResponse HttpGet(const std::string& url, const HttpOptions& options)
{
    HttpResponse response;
    if (!IsWebAddress(url))
    {
        response.outcome = HttpOutcome::NotAllowed;
        response.error = "not an http or https address";
        return response;
    }
    const long timeout =
        options.timeoutMilliseconds > 0 ? options.timeoutMilliseconds : kDefaultTimeoutMilliseconds;
    const int maxBytes = int(std::min<std::size_t>(options.maxBodyBytes, 256u * 1024u * 1024u));
    int status = 0, length = 0, truncated = 0;
    char* errorText = nullptr;
    const std::unique_ptr<char, Free> body(
        FetchBody(url.c_str(), int(timeout), maxBytes, &status, &length, &truncated, &errorText));
    const std::unique_ptr<char, Free> error(errorText);
    if (!body)
    {
        response.outcome = HttpOutcome::Failed;
        response.error = error ? error.get() : "the transfer failed";
        return response;
    }
    response.outcome = HttpOutcome::Response;
    response.status = status;
    response.body.assign(body.get(), size_t(length));
    response.truncated = truncated != 0;
    return response;
}

#endif
