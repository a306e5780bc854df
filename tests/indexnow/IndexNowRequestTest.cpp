/*
 * Checks what goes into an IndexNow POST and what is told when an endpoint refuses it. A key is
 * validated or made, written to its file and given a location on the site; addresses are parsed
 * and percent-encoded; indexNowBody puts all of it into JSON. On the way back, indexNowFailure
 * turns a status into advice and adds the endpoint's own words, shortened as endpointReason does.
 */
#include "indexnow/IndexNowRequest.h"
#include "indexnow/IndexNowKey.h"
#include "indexnow/WebAddress.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

using namespace torvane;

namespace {

const std::string kKey = "0123456789abcdef0123456789ABCDEF";

TEST(IndexNowKeyTest, KeysAreEightToOneHundredTwentyEightLettersDigitsOrHyphens) {
    // Both limits are met exactly: "abcd-123" has 8 characters, and below "abc-123" has 7 and is
    // refused, as are 129 against 128.
    for (const std::string& key :
         std::vector<std::string>{"abcd-123", "A1b2C3d4e5", std::string(128, 'k')})
        EXPECT_TRUE(isValidIndexNowKey(key)) << key;
    // The literal with \xe9 is in two parts because a hex escape takes every hex digit that
    // follows, and 1234 would become part of it.
    for (const std::string& key :
         std::vector<std::string>{"", "abc-123", std::string(129, 'k'), "abcd_1234", "abcd 1234",
                                  "abcd1234/", "../../etc/passwd",
                                  "abcd\xe9"
                                  "1234"})
        EXPECT_FALSE(isValidIndexNowKey(key)) << key;
}

TEST(IndexNowKeyTest, NewKeysAreThirtyTwoRandomHexDigits) {
    const std::string first = newIndexNowKey();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Two keys in a row must differ; with 32 random hex digits a chance match is out of the
    // question in practice.
    EXPECT_NE(first, newIndexNowKey());
}

TEST(IndexNowKeyTest, TheKeyFileHoldsTheKeyAloneUnderItsName) {
    test::TempDir dir;
    const auto file = writeKeyFile(dir.path(), kKey);
    EXPECT_EQ(file, dir.path() / (kKey + ".txt"));
    // The whole content is compared, so even a line break after the key would fail.
    EXPECT_EQ(dir.read(kKey + ".txt"), kKey);
    // The name comes from the key, so a key that could name another folder writes nothing.
    EXPECT_THROW(writeKeyFile(dir.path(), "../../outside"), std::runtime_error);
}

TEST(IndexNowKeyTest, TheKeyLocationFollowsTheSettingForEachSite) {
    const WebAddress site = *parseWebAddress("https://WWW.Example.com:8443/shop/");
    // The origin has the host in lower case, keeps the port and drops the path, so a location
    // built on it lies at the root and not under /shop/.
    EXPECT_EQ(site.origin(), "https://www.example.com:8443");
    // An empty setting gives the key's own name at the root, and a path starting with one slash is
    // added to the origin. A full address must have the site's scheme and host but may leave out
    // its port, as the third case does. Refused are a path without a leading slash and one with
    // two, which would name another host.
    const struct {
        std::string setting;
        std::string location; // empty: refused
    } cases[] = {
        {"", "https://www.example.com:8443/" + kKey + ".txt"},
        {"/keys/mine.txt", "https://www.example.com:8443/keys/mine.txt"},
        {"https://www.example.com/k.txt", "https://www.example.com/k.txt"},
        {"http://www.example.com/k.txt", ""}, // not the site's scheme
        {"https://other.example/k.txt", ""},
        {"keys/k.txt", ""},
        {"//other.example/k.txt", ""},
    };
    for (const auto& c : cases) {
        const IndexNowKeySettings keys{kKey, c.setting};
        if (c.location.empty())
            EXPECT_THROW(keyLocationFor(site, keys), IndexNowRefusal) << c.setting;
        else
            EXPECT_EQ(keyLocationFor(site, keys), c.location) << c.setting;
    }
}

TEST(WebAddressTest, OnlyHttpAndHttpsAddressesWithAHostAreSites) {
    for (const char* address :
         {"ftp://example.com/", "example.com", "http://", "mailto:a@b.c", "https://:80/", ""})
        EXPECT_FALSE(parseWebAddress(address)) << address;
    // The scheme comes back in lower case, so it can be compared as plain text.
    EXPECT_EQ(parseWebAddress("HTTP://a.example")->scheme, "http");
}

TEST(WebAddressTest, SiteTextBecomesUtf8AndIsPercentEncoded) {
    // é and € in windows-1252, and a space.
    EXPECT_EQ(webAddressFromSiteText("http://s.example/caf\xe9 \x80?q=1"),
              "http://s.example/caf%C3%A9%20%E2%82%AC?q=1");
    // These bytes are UTF-8 already. Read as windows-1252 they would be encoded twice and give
    // %C3%83%C2%A9.
    EXPECT_EQ(webAddressFromUtf8("http://s.example/caf\xc3\xa9"), "http://s.example/caf%C3%A9");
}

TEST(IndexNowRequestTest, TheBodyIsTheProtocolsJsonInItsOrder) {
    // The second address has a quote and a backslash, the two printable characters that JSON must
    // escape; each gets a backslash in the body.
    const std::vector<std::string> urls = {"https://s.example/", "https://s.example/a\"b\\c"};
    EXPECT_EQ(indexNowBody("s.example", kKey, "https://s.example/" + kKey + ".txt", urls),
              R"({"host":"s.example","key":")" + kKey + R"(","keyLocation":"https://s.example/)" +
                  kKey + R"(.txt","urlList":["https://s.example/","https://s.example/a\"b\\c"]})");
}

TEST(IndexNowRequestTest, EveryByteThatJsonEscapesIsEscapedWhereverItStands) {
    // Plain addresses are copied into the body as they are: a byte that JSON escapes, anywhere
    // in one, sends it through the JSON library instead.
    for (const std::string odd : {"\x01", "\x1f", "\"", "\\", "\x7f", "\xc3\xa9", " ", "~"})
        for (std::size_t at = 0; at < 19; ++at) {
            // The odd text goes in at each place from 0, before the scheme, to 18, right after the
            // slash that follows the host. Some of the texts, such as the space and "~", need no
            // escape and must come through unchanged.
            std::string url = "https://s.example/abcdefghijkl";
            url.insert(at, odd);
            const std::vector<std::string> urls{url};
            // nlohmann::json sorts its keys, and host, key, keyLocation, urlList is already
            // alphabetical, so dump() can be compared byte for byte with the body in the
            // protocol's order.
            const nlohmann::json expected = {
                {"host", "s.example"}, {"key", kKey}, {"keyLocation", "k"}, {"urlList", urls}};
            EXPECT_EQ(indexNowBody("s.example", kKey, "k", urls), expected.dump()) << "at " << at;
        }
}

TEST(IndexNowRequestTest, RefusalsSayWhatToDo) {
    const IndexNowTarget target{"s.example", "https://s.example/k.txt"};
    // Gives statusLine and error different texts, so the result shows which one was used: the
    // advice starts with the status line, while "151: " shows that the transport's error was
    // passed on.
    auto answered = [](int status, const std::string& line) {
        HttpResult result;
        result.status = status;
        result.statusLine = line;
        result.error = "151: " + line;
        return result;
    };
    EXPECT_EQ(indexNowFailure(answered(403, "403 Forbidden"), target),
              "403 Forbidden: the key file at https://s.example/k.txt is missing or holds another "
              "key; publish the key of IndexNowKey there (Save Key File, then Check Key File)");
    EXPECT_TRUE(
        indexNowFailure(answered(400, "400 Bad Request"), target).starts_with("400 Bad Request: "));
    EXPECT_TRUE(indexNowFailure(answered(422, "422 Unprocessable Entity"), target)
                    .starts_with("422 Unprocessable Entity: the URLs are not of s.example"));
    EXPECT_TRUE(indexNowFailure(answered(429, "429 Too Many Requests"), target)
                    .starts_with("429 Too Many Requests: "));
    // On the command line the advice names commands.
    EXPECT_EQ(indexNowFailure(answered(403, "403 Forbidden"), target, AdviceFor::CommandLine),
              "403 Forbidden: the key file at https://s.example/k.txt is missing or holds another "
              "key; publish the key of IndexNowKey there (torvane indexnow key --write DIR, upload "
              "the file, then torvane indexnow check SITE)");
    // Anything else keeps the transport's words.
    EXPECT_EQ(indexNowFailure(answered(500, "500 Oops"), target), "151: 500 Oops");
    // What the endpoint said follows.
    HttpResult said = answered(403, "403 Forbidden");
    // The JSON is not quoted raw: its code and message are joined by a colon, put in quotes and
    // placed after the advice.
    said.bodyStart = R"({"errorCode":"UserForbiddedToAccessSite","message":"Not allowed."})";
    EXPECT_TRUE(indexNowFailure(said, target)
                    .ends_with("Check Key File); the endpoint said: \"UserForbiddedToAccessSite: "
                               "Not allowed.\""));
    // No answer came, so there is no status line to advise on, and the error is returned alone.
    HttpResult unreachable;
    unreachable.error = "7: Failed to connect";
    EXPECT_EQ(indexNowFailure(unreachable, target), "7: Failed to connect");
}

TEST(IndexNowRequestTest, TheEndpointsOwnReasonIsItsJsonOrItsFirstPrintableCharacters) {
    // The code may be under errorCode or code, even as a number, and the text under message or
    // error; whichever is there is used. JSON with none of them is shown as it stands. In other
    // text, runs of white space and control characters become one space and the ends are trimmed.
    // The limit is 200 characters, not bytes: 12 of markup leave room for 188 x, and 199 a leave
    // room for one whole é, two bytes long.
    const struct {
        std::string body;
        std::string reason;
    } cases[] = {
        {R"({"errorCode":"InvalidRequestParameters","message":"Invalid URL list."})",
         "InvalidRequestParameters: Invalid URL list."},
        {R"({"success":false,"message":"Invalid key location"})", "Invalid key location"},
        {R"({"code":422,"error":"No url provided"})", "422: No url provided"},
        {R"({"errorCode":"UserForbiddedToAccessSite"})", "UserForbiddedToAccessSite"},
        {"  Key\r\n\tnot\x01 valid  \n", "Key not valid"},
        {R"({"status":"nope"})", R"({"status":"nope"})"},
        {"<html><body>" + std::string(300, 'x') + "</body></html>",
         "<html><body>" + std::string(188, 'x')},
        {std::string(199, 'a') + "\xC3\xA9\xC3\xA9", std::string(199, 'a') + "\xC3\xA9"},
        {"", ""},
        {" \r\n", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(endpointReason(c.body), c.reason) << c.body;
}

} // namespace
