/*
 * Runs HttpGet and IsWebAddress against a small HTTP server on the same machine. Route turns a
 * request path into a canned reply, and the fixture serves it on a port that tests read back
 * through server.Port() or server.Url(). The tests tell three outcomes apart: NotAllowed for an
 * address refused before anything is sent, Failed for a transfer that gives no usable answer, and
 * Response for an answer with a status, a 404 included. gtest builds a new fixture for each test,
 * so the list of requested paths starts out empty.
 */
#include "platform/Http.h"

#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
// The fields are status, body, extra header lines and a flag set for /hang alone, the request that
// has to run into its timeout.
LocalHttpReply Route(const std::string& path)
{
    if (path == "/ok")
        return {200, "hello", {}, false};
    if (path == "/missing")
        return {404, "not here", {}, false};
    if (path == "/empty")
        return {204, "", {}, false};
    if (path == "/long")
        return {200, std::string(1000, 'x'), {}, false};
    if (path == "/moved")
        return {302, "", {"Location: /ok"}, false};
    if (path == "/to-file")
        return {302, "", {"Location: file:///etc/passwd"}, false};
    if (path == "/hang")
        return {200, "", {}, true};
    return {404, "", {}, false};
}

class HttpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Straight to 127.0.0.1 even where the machine has a proxy configured.
        ::setenv("no_proxy", "*", 1);
        ASSERT_TRUE(server.Ok());
    }

    LocalHttpServer server{&Route};
};
}   // namespace

TEST_F(HttpTest, RefusesEveryAddressThatIsNotHttpOrHttps)
{
    const std::string port = std::to_string(server.Port());
    // The explicit length of 8 keeps the NUL inside "/ok\0file"; without it the string would end
    // at "/ok" and be a valid address.
    for (const std::string& url : {std::string("file:///etc/passwd"), "ftp://127.0.0.1:" + port + "/",
                                   "gopher://127.0.0.1:" + port + "/", std::string("javascript:alert(1)"),
                                   std::string(""), "127.0.0.1:" + port + "/ok", std::string("http://"),
                                   std::string("not an address"), "http://127.0.0.1:" + port + "/ok\n",
                                   std::string("http://127.0.0.1:") + port + std::string("/ok\0file", 8)})
    {
        EXPECT_FALSE(IsWebAddress(url)) << url;
        const HttpResponse response = HttpGet(url);
        EXPECT_EQ(response.outcome, HttpOutcome::NotAllowed) << url;
        EXPECT_EQ(response.status, 0) << url;
        EXPECT_TRUE(response.body.empty()) << url;
    }
    // Most of these addresses carry the server's own port, so a request that slipped out would be
    // recorded here.
    EXPECT_TRUE(server.Paths().empty()) << "a refused address must send nothing";
}

TEST_F(HttpTest, AcceptsWebAddressesInAnyCase)
{
    for (const char* url :
         {"http://127.0.0.1:1/", "https://127.0.0.1:1/a?b=c", "HTTP://127.0.0.1:1/", "HtTpS://x.test/"})
        EXPECT_TRUE(IsWebAddress(url)) << url;
}

TEST_F(HttpTest, ReturnsStatusAndBodyOfEveryResponse)
{
    struct Case
    {
        const char* path;
        long status;
        const char* body;
    };
    // /moved answers 302 with a Location of /ok; the redirect is followed, so the caller sees 200
    // and "hello".
    for (const Case c : {Case{"/ok", 200, "hello"}, Case{"/missing", 404, "not here"},
                         Case{"/empty", 204, ""}, Case{"/moved", 200, "hello"}})
    {
        const HttpResponse response = HttpGet(server.Url(c.path));
        EXPECT_EQ(response.outcome, HttpOutcome::Response) << c.path << ": " << response.error;
        EXPECT_EQ(response.status, c.status) << c.path;
        EXPECT_EQ(response.body, c.body) << c.path;
        EXPECT_FALSE(response.truncated) << c.path;
    }
}

TEST_F(HttpTest, DoesNotFollowARedirectToAnotherScheme)
{
    const HttpResponse response = HttpGet(server.Url("/to-file"));
    EXPECT_EQ(response.outcome, HttpOutcome::Failed);
    EXPECT_FALSE(response.error.empty());
    // Lines of a passwd file start with a user name and a colon, so "root:" in the body would mean
    // the local file had been read.
    EXPECT_EQ(response.body.find("root:"), std::string::npos);
}

TEST_F(HttpTest, ReportsAFailedTransferWithAReason)
{
    ClosedLocalPort closed;
    const HttpResponse refused = HttpGet(closed.Url("/ok"));
    EXPECT_EQ(refused.outcome, HttpOutcome::Failed);
    EXPECT_FALSE(refused.error.empty());

    HttpOptions quick;
    quick.timeoutMilliseconds = 200;
    const HttpResponse silent = HttpGet(server.Url("/hang"), quick);
    EXPECT_EQ(silent.outcome, HttpOutcome::Failed);
    EXPECT_FALSE(silent.error.empty());
}

TEST_F(HttpTest, StopsReadingAtTheBodyLimit)
{
    HttpOptions small;
    small.maxBodyBytes = 10;
    const HttpResponse response = HttpGet(server.Url("/long"), small);
    // Reaching the limit is no failure: of 1000 bytes the first 10 are kept, and truncated tells
    // that there was more.
    EXPECT_EQ(response.outcome, HttpOutcome::Response) << response.error;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, std::string(10, 'x'));
    EXPECT_TRUE(response.truncated);
}
