/*
 * Checks the verdict that checkKeyFile gives on a site's key file, using a local server as the
 * site. A test sets the answers, calls check with an optional key location, and compares the kind
 * and the message meant for the user. The number of requests is compared too, because some
 * locations must be refused before anything is fetched.
 */
#include "indexnow/KeyFileCheck.h"
#include "net/HttpTransport.h"
#include "support/HttpTestServer.h"
#include "support/ScriptedHost.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

const std::string kKey = "5f2b0c8e9a7d4e1f8b3c6a2d9e0f1a4b";

test::TestAnswer file(std::string text) {
    test::TestAnswer answer;
    answer.contentType = "text/plain";
    answer.pieces = {std::move(text)};
    return answer;
}

class KeyFileCheckTest : public ::testing::Test {
protected:
    // Passes a page address in /shop/ on purpose: the default key file still has to be looked for
    // at the site's root. An empty location asks for that default.
    KeyFileCheck check(const std::string& keyLocation = "") {
        return checkKeyFile(transport, server.url("/shop/"), {kKey, keyLocation});
    }
    test::HttpTestServer server;
    test::ScriptedHost host;
    // Comes after host because it is constructed from it.
    HttpTransport transport{host};
};

TEST_F(KeyFileCheckTest, TheFileAtTheSiteRootHoldingTheKeyPasses) {
    // Wraps the key in a UTF-8 byte order mark and a Windows line end, as some editors save it;
    // neither may make the key count as different.
    server.answer("/" + kKey + ".txt", file("\xEF\xBB\xBF" + kKey + "\r\n"));
    const KeyFileCheck result = check();
    EXPECT_EQ(result.kind, KeyFileCheck::HoldsKey) << result.message;
    EXPECT_EQ(result.location, server.url("/" + kKey + ".txt"));
    EXPECT_EQ(result.message, "The key file at " + result.location + " holds the key");
}

TEST_F(KeyFileCheckTest, AMissingFileOrAnotherKeyFailsWithTheReason) {
    server.answer("/keys/other.txt", file("0123456789abcdef"));
    // 10000 bytes are far more than a key file holds. The result is Missing, not OtherKey.
    server.answer("/keys/long.txt", file(std::string(10000, 'a')));
    test::TestAnswer moved = file("Moved");
    moved.status = 301;
    moved.headers = {{"Location", "/keys/new.txt"}};
    server.answer("/keys/moved.txt", moved);
    // Holds the right key, so a check that followed the redirect would pass. The expected
    // Redirected shows that it stops at the 301.
    server.answer("/keys/new.txt", file(kKey));
    const struct {
        std::string location;
        KeyFileCheck::Kind kind;
        std::string message;
    } cases[] = {
        {"", KeyFileCheck::Missing,
         "No key file at " + server.url("/" + kKey + ".txt") + " (151: 404 Not Found): upload " +
             kKey + ".txt holding the key there"},
        {"/keys/other.txt", KeyFileCheck::OtherKey,
         "The file at " + server.url("/keys/other.txt") +
             " does not hold the key of IndexNowKey: replace it with " + kKey + ".txt"},
        {"/keys/long.txt", KeyFileCheck::Missing, ""},
        {"https://elsewhere.example/k.txt", KeyFileCheck::NotChecked, ""},
        {"/keys/moved.txt", KeyFileCheck::Redirected,
         "The key file at " + server.url("/keys/moved.txt") + " redirects to " +
             server.url("/keys/new.txt") +
             " (301 Moved Permanently); serve it at the address "
             "itself"},
        {"https://127.0.0.1:" + std::to_string(server.port()) + "/k.txt", KeyFileCheck::NotChecked,
         "IndexNowKeyLocation https://127.0.0.1:" + std::to_string(server.port()) +
             "/k.txt is https but the site http://127.0.0.1:" + std::to_string(server.port()) +
             " is http: the key file must be served on the site's own scheme"},
    };
    for (const auto& c : cases) {
        const KeyFileCheck result = check(c.location);
        EXPECT_EQ(result.kind, c.kind) << c.location << ": " << result.message;
        // An empty message means that the case checks the kind alone.
        if (!c.message.empty()) {
            EXPECT_EQ(result.message, c.message);
        }
    }
    // The refused locations were never asked for, nor the redirect followed.
    EXPECT_EQ(server.requests().size(), 4u);
}

// An empty key, or a site without a scheme, is turned down before the transport is used.
TEST_F(KeyFileCheckTest, NothingIsFetchedWithoutAUsableKeyOrSite) {
    EXPECT_EQ(checkKeyFile(transport, server.url("/"), {"", ""}).kind, KeyFileCheck::NotChecked);
    const KeyFileCheck result = checkKeyFile(transport, "www.example.com", {kKey, ""});
    EXPECT_EQ(result.kind, KeyFileCheck::NotChecked);
    EXPECT_EQ(result.message,
              "The site's address www.example.com is not an http or https address with a host");
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
