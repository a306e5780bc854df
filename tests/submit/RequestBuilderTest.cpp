/*
 * Writes small engine definitions into a temporary folder, has buildrequest turn them into
 * requests, and compares method, address and body. Building also changes its inputs: empty site
 * fields get placeholders, and the run receives the description line and category index, so builds
 * within a test affect each other unless the site is reset. Definitions supply the field names and
 * the site supplies the values, joined in a fixed order with "&" after each pair. For some engine
 * names a built-in template replaces the address, with its host read from data/hosts.tvx. The last
 * test checks the encoding by itself.
 */
#include "submit/RequestBuilder.h"
#include "submit/Templates.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

// Opens the definitions that define writes. ACTION becomes the request's address and URL its last
// member.
constexpr const char* kSite = "[SITE]\r\nACTION=http://engine.example/add\r\nMETHOD=POST\r\n"
                              "URL=http://engine.example/\r\n";
constexpr const char* kNoExtras = "[ExtraFields]\r\nextrafields=0\r\n";

class RequestBuilderTest : public ::testing::Test {
protected:
    // The sections follow the site section directly, so each has to bring its own header and CRLF
    // line ends.
    void define(const std::string& engine, const std::string& sections) {
        base.write("data/" + engine + ".tvx", kSite + sections);
    }
    // Works on the fixture's own site and run, so what a build fills in is there for the test to
    // check and for the next build to meet.
    SubmissionRequest build(const std::string& engine) {
        return buildrequest(base.path(), engine, site, run);
    }
    // Gives a record with nothing but the address; assigning it drops the placeholders that an
    // earlier build left.
    SiteRecord siteAt(const std::string& url) {
        SiteRecord s;
        s.url = url;
        return s;
    }

    test::TempDir base;
    SiteRecord site = siteAt("http://s.example/");
    SubmissionRun run;
};

} // namespace

TEST_F(RequestBuilderTest, EmptyFieldsGiveAnEmptyBodyAndTheSiteSection) {
    define("Plain", std::string("[Fields]\r\n") + kNoExtras);
    EXPECT_EQ(build("Plain"), (SubmissionRequest{"POST", "http://engine.example/add", "",
                                                 "http://engine.example/"}));
}

TEST_F(RequestBuilderTest, FillsPlaceholdersIntoTheSiteAndSendsThem) {
    // The file lists TITLE before URL, yet the body starts with the URL.
    define("Two", std::string("[Fields]\r\nTITLE=t\r\nURL=u\r\n") + kNoExtras);
    EXPECT_EQ(build("Two").body, "u=http%3A%2F%2Fs.example%2F&t=None+Entered&");
    EXPECT_EQ(site.title, "None Entered");

    define("All", std::string("[Fields]\r\ncategory=c\r\nKEYWORDS=k\r\nDESC=d\r\nFAX=f\r\n"
                              "PHONE=p\r\nCOUNTRY=co\r\nZIP=z\r\nSTATE=s\r\nCITY=ci\r\n"
                              "ADDRESS=a\r\nCOMPANY=o\r\nEMAIL=e\r\nNAME=n\r\nTITLE=t\r\nURL=u\r\n"
                              "[Categories]\r\n0=cat0\r\n") +
                      kNoExtras);
    // The first build left "None Entered" as the title, so the record is replaced before all
    // placeholders are checked from empty.
    site = siteAt("http://s.example/");
    // A field that has a value keeps it: Town is sent and not replaced.
    site.city = "Town";
    const auto request = build("All");
    // Fixed order, whatever order the file lists the fields in.
    EXPECT_EQ(
        request.body, "u=http%3A%2F%2Fs.example%2F&t=None+Entered&n=None+Entered&e=None%40Entered&"
                      "o=None+Entered&a=None+Entered&ci=Town&s=NA&z=00000&co=NA&p=000-000-0000&"
                      "f=000-000-0000&d=No+Description+Entered&"
                      "k=http%3A%2F%2Fs.example%2F" +
                          [] {
                              // The first keyword falls back to the site's address and the other
                              // 17 are empty, which leaves 17 encoded ", " separators after it.
                              std::string separators;
                              for (int i = 0; i < 17; ++i)
                                  separators += "%2C+";
                              return separators;
                          }() +
                          "&c=cat0&");
    SiteRecord expected = siteAt("http://s.example/");
    expected.title = expected.name = expected.company = expected.address = "None Entered";
    expected.city = "Town";
    expected.email = "None@Entered";
    expected.state = expected.country = "NA";
    expected.zip = "00000";
    expected.phone = expected.fax = "000-000-0000";
    expected.keys[0] = "http://s.example/";
    EXPECT_EQ(site, expected); // the description memo stays empty
    // The description's placeholder goes into the run's line instead of the site's memo.
    EXPECT_EQ(run.descriptionLine, "No Description Entered");
}

// Empty keywords keep their separators: one stands between the two that are set and 16 follow,
// making 17 for 18 places.
TEST_F(RequestBuilderTest, JoinsEighteenKeywordsWithSeventeenSeparators) {
    define("Keys", std::string("[Fields]\r\nKEYWORDS=kw\r\n") + kNoExtras);
    site.keys[0] = "red shoes";
    site.keys[1] = "boots";
    std::string expected = "kw=red+shoes%2C+boots";
    for (int i = 0; i < 16; ++i)
        expected += "%2C+";
    EXPECT_EQ(build("Keys").body, expected + "&");
}

TEST_F(RequestBuilderTest, BuildsTheDescriptionLineFromTheMemo) {
    define("Desc", std::string("[Fields]\r\nDESC=d\r\n") + kNoExtras);
    site.desc = "first\r\nsecond";
    // Each memo line gets a blank after it, the last one included, hence the "+" at the end of the
    // value. The line break itself is gone.
    EXPECT_EQ(build("Desc").body, "d=first+second+&");
    EXPECT_EQ(run.descriptionLine, "first second ");
    EXPECT_EQ(site.desc, "first\r\nsecond");
}

TEST_F(RequestBuilderTest, EncodesSiteValuesButSendsStoredPiecesAsStored) {
    // The field name "u rl", the category value "a b&c" and the extra pair all hold characters
    // that encoding would change; they must reach the body as they stand in the file.
    define("Esc", std::string("[Fields]\r\nURL=u rl\r\nTITLE=t\r\ncategory=c\r\n"
                              "[Categories]\r\n0=a b&c\r\n"
                              "[ExtraFields]\r\nextrafields=1\r\nExtra1=Submit,Add URL\r\n"));
    site = siteAt("http://s.example/?a=1&b=2");
    // The byte E9 is encoded singly, as %E9, so the text is handled byte by byte. Of the last five
    // characters only "~" is encoded.
    site.title = "R&D 100% \"new\"+\xE9t\xE9\r\n*-._~";
    EXPECT_EQ(build("Esc").body, "u rl=http%3A%2F%2Fs.example%2F%3Fa%3D1%26b%3D2&"
                                 "t=R%26D+100%25+%22new%22%2B%E9t%E9%0D%0A*-._%7E&"
                                 "c=a b&c&Submit=Add URL&");
}

TEST_F(RequestBuilderTest, KeepsTheCategoryIndexWhenTheTextHasNone) {
    define("Cat", "[Fields]\r\ncategory=c\r\n[Categories]\r\n0=zero\r\n99=misc\r\n138=agents\r\n" +
                      std::string(kNoExtras));
    // The steps build on each other through run.categoryIndex, so their order matters: "my own
    // text" keeps the 138 of the step before it, and the empty text keeps 100.
    const struct {
        std::string category;
        int index;
        std::string body;
    } steps[] = {
        {"SELECT A CATEGORY ", 0, "c=zero&"},
        {"Travel => Agents", 138, "c=agents&"},
        {"my own text", 138, "c=agents&"},
        {"Miscellaneous", 99, "c=misc&"},
        {"Personal", 100, "c=&"},
        {"", 100, "c=&"},
    };
    // Index 100 has no entry in the definition, so the field is still sent, with an empty value.
    for (const auto& step : steps) {
        site.category = step.category;
        EXPECT_EQ(build("Cat").body, step.body) << step.category;
        EXPECT_EQ(run.categoryIndex, step.index) << step.category;
    }
}

TEST_F(RequestBuilderTest, AppendsExtraFieldsLast) {
    // The count works as its low byte: 258 - 256 = 2, so Extra1 and Extra2 are sent and Extra3 is
    // not. A pair splits at its first comma, which turns "a,b,c" into a=b,c.
    define("Extra", "[Fields]\r\nURL=u\r\n[ExtraFields]\r\nextrafields=258\r\n"
                    "Extra1=lang,en\r\nExtra2=a,b,c\r\nExtra3=x,y\r\n");
    EXPECT_EQ(build("Extra").body, "u=http%3A%2F%2Fs.example%2F&lang=en&a=b,c&");
}

TEST_F(RequestBuilderTest, StopsOnMissingDataEmptyAddressAndBadExtraFields) {
    try {
        build("Nowhere");
        ADD_FAILURE() << "no error";
    } catch (const MissingEngineData& error) {
        EXPECT_STREQ(error.what(), "Data file for Nowhere missing.");
        // The engine's name can be had from the error directly, without taking the message apart.
        EXPECT_EQ(error.engine(), "Nowhere");
    }

    define("Plain", std::string("[Fields]\r\nURL=u\r\n") + kNoExtras);
    site = siteAt("");
    site.desc = "text";
    EXPECT_THROW(build("Plain"), EmptySiteAddress);
    // The description line is built before the address is checked, so it is set even though the
    // build stopped.
    EXPECT_EQ(run.descriptionLine, "text ");
    EXPECT_EQ(site.title, ""); // stopped before any placeholder

    define("Bad", "[Fields]\r\nURL=u\r\n[ExtraFields]\r\nextrafields=many\r\n");
    // The address is put back so that the bad count is the one thing left to stop this build. The
    // message has to name both the value and the engine.
    site = siteAt("http://s.example/");
    try {
        build("Bad");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("'many'"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("Bad"), std::string::npos);
    }
}

TEST_F(RequestBuilderTest, GetEnginesKeepTheirBodyButNoTemplateMeansTheActionAlone) {
    base.write("data/Getter.tvx", "[SITE]\r\nACTION=http://g.example/add?x=1\r\nMETHOD=GET\r\n"
                                  "[Fields]\r\nURL=u\r\n" +
                                      std::string(kNoExtras));
    // The query already in ACTION stays as it is, and the body is not joined to the address even
    // for GET.
    const auto request = build("Getter");
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.address, "http://g.example/add?x=1");
    EXPECT_EQ(request.body, "u=http%3A%2F%2Fs.example%2F&");
}

// Every built-in template, filled from one site. Hosts and the two fixed segments come from
// data/hosts.tvx; the category value from the definition, sent as stored.
TEST_F(RequestBuilderTest, FillsEachBuiltInTemplate) {
    const std::string A = "http%3A%2F%2Fs.example%2F%3Fp%3D1";
    const std::string E = "ann%40s.example";
    const std::string T = "My+Site";
    // Ends in "+" because the description line closes with a blank.
    const std::string D = "Nice+site+";
    const std::string K = "k1++k3+k4"; // keywords 1 to 4, the empty second one keeps its place
    // Each path is what follows the host in the expected address. It holds the encoded site
    // values, while "trav el" keeps its raw blank because it comes from the definition.
    const struct {
        std::string engine;
        std::string path;
    } rows[] = {
        {"Infoseek", "/AddURL/addurl?sv=IS&lk=ip-noframes&nh=10&url=" + A +
                         "&CAT=Add%2FUpdate+URL&pg=URL.html"},
        {"Meta Data",
         "/cgi-bin/RDU/Harvest/admin.cgi?url=" + A + "&node=Rootnodes&Depth=0&max_url=1"},
        {"Lycos UK", "/cgi-bin/spider_now.pl?query=" + A + "&email=" + E},
        {"Lycos Germany", "/cgi-bin/spider_now.pl?query=" + A + "&email=" + E},
        {"Lycos Sweden", "/cgi-bin/urlSave?url=" + A},
        {"Lycos", "/cgi-bin/spider_now.pl?query=" + A + "&email=" + E},
        {"Intersearch", "/cgi-bin/add?u=" + A},
        {"Infospace",
         "/SEGMENT-OF-17-CHR/homepage?type=biz&title=" + T + "&url=" + A + "&keywords=" + K +
             "&org=Acme+%26+Co&city=Town&state=ST&country=Land&name=Ann+Lee&email=" + E +
             "&phone=555-1&fax=555-2&descrip=" + D + "&arbooos=1"},
        {"HotBot", "/addurl2.html?newurl=" + A + "&email=" + E},
        {"Fireball", "/register-fireball.fcg?url=" + A + "&action=register"},
        {"Eule", "/cgi-bin/addurl.exe?URL=" + A},
        {"Scrub The Web", "/cgi-bin/addurl.cgi?action=Add+Listing&Title=" + T + "&Email=" + E +
                              "&URL=" + A + "&cat=trav el&Description=" + D + "&Keywords=" + K},
        {"Northern Light",
         "/cgi-bin/urlsubmit.pl?page=" + A + "&contact=Ann+Lee&email=" + E + "&sb.x=37&sb.y=9"},
        {"Austronaut", "/cgi-bin/url.pl?url=" + A},
        {"Ariana", "/abin/addurl.pl?url=" + A},
        {"Anzwers", "/ANZWERS0SEGMENT0OF0FORTY0CHARACTERS00000/addurl.html?newurl=" + A +
                        "&email=" + E + "&Send=Send"},
        {"Euro Seek Links", "/page?page=addurl2&ifl=uk&urlen=" + A + "&name=Ann+Lee&email=" + E +
                                "&sitename=" + T + "&desc=" + D + "&cat=trav el&country=ST"},
        {"Alta Vista", "/cgi-bin/newurl?ad=1&q=" + A},
    };
    // The section is written in small letters here and as [Templates] in a later test; both are
    // found, so its letter case does not matter.
    std::string hosts = "[templates]\r\n";
    // One row gets a host with a port, to show that the setting goes into the address whole.
    for (const auto& row : rows)
        hosts +=
            row.engine + "=" + (row.engine == "Lycos" ? "127.0.0.1:8080" : "add.example") + "\r\n";
    hosts += "infospace SEGMENT=SEGMENT-OF-17-CHR\r\n"
             "Anzwers segment=ANZWERS0SEGMENT0OF0FORTY0CHARACTERS00000\r\n";
    base.write("data/hosts.tvx", hosts);

    for (const auto& row : rows) {
        // 138 is the index that "Travel => Agents" stands for, so templates with a category pick
        // up "trav el".
        define(row.engine, "[Fields]\r\nURL=u\r\n[Categories]\r\n138=trav el\r\n[ExtraFields]\r\n"
                           "extrafields=0\r\n");
        // Starts each row from a new record, so that no row depends on what an earlier build
        // filled in.
        site = siteAt("http://s.example/?p=1");
        site.title = "My Site";
        site.desc = "Nice site";
        site.email = "ann@s.example";
        site.name = "Ann Lee";
        site.company = "Acme & Co";
        site.city = "Town";
        site.state = "ST";
        site.country = "Land";
        site.phone = "555-1";
        site.fax = "555-2";
        // The fifth keyword is there to be left out: templates take the first four, and the empty
        // second one shows as "++".
        site.keys = {"k1", "", "k3", "k4", "k5"};
        site.category = "Travel => Agents";
        EXPECT_TRUE(BuiltInTemplates::has(row.engine));
        const auto request = build(row.engine);
        const std::string host = row.engine == "Lycos" ? "127.0.0.1:8080" : "add.example";
        EXPECT_EQ(request.address, "http://" + host + row.path) << row.engine;
        EXPECT_EQ(request.method, "POST") << row.engine; // method and body stay as read
        // The template replaces the address alone; the body is still built from the definition's
        // fields.
        EXPECT_EQ(request.body, "u=" + A + "&") << row.engine;
    }
}

TEST_F(RequestBuilderTest, ChoosesTemplatesByExactName) {
    base.write("data/hosts.tvx", "[Templates]\r\nLycos=add.example\r\n");
    for (const std::string engine : {"Lycos", "lycos", "LYCOS", "Lycos Extra", " Lycos"})
        define(engine, std::string("[Fields]\r\n") + kNoExtras);
    // The definition lists no fields, but the template uses the email, so the placeholder is
    // filled in for it as well.
    EXPECT_EQ(build("Lycos").address,
              "http://add.example/cgi-bin/"
              "spider_now.pl?query=http%3A%2F%2Fs.example%2F&email=None%40Entered");
    // A difference in letter case, an added word or a leading blank is enough to miss the
    // template, and the address is then the definition's ACTION.
    for (const std::string engine : {"lycos", "LYCOS", "Lycos Extra", " Lycos"}) {
        EXPECT_FALSE(BuiltInTemplates::has(engine));
        EXPECT_EQ(build(engine).address, "http://engine.example/add") << engine;
    }
}

TEST_F(RequestBuilderTest, TemplateHostMissingFromTheSettingsIsLeftEmpty) {
    define("Eule", std::string("[Fields]\r\n") + kNoExtras);
    // With no hosts file the host is an empty string and the build goes on without an error, which
    // leaves three slashes in a row.
    EXPECT_EQ(build("Eule").address, "http:///cgi-bin/addurl.exe?URL=http%3A%2F%2Fs.example%2F");
}

TEST(FormEncode, KeepsUnreservedBytesAndEncodesTheRest) {
    EXPECT_EQ(formEncode("AZaz09*-._"), "AZaz09*-._");
    EXPECT_EQ(formEncode(" "), "+");
    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end. All 24 bytes are encoded, each as "%" and two capital hex digits.
    EXPECT_EQ(formEncode(std::string("\0\x1F/:?#[]@!$&'()+,;=%~\x7F\x80\xFF", 24)),
              "%00%1F%2F%3A%3F%23%5B%5D%40%21%24%26%27%28%29%2B%2C%3B%3D%25%7E%7F%80%FF");
}
