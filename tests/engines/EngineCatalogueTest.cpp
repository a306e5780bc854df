/*
 * Tests how the engine list is put together, then checks the shipped data files against the code
 * that reads them. The first tests build small data folders and cover merging, sorting and missing
 * files. The ShippedData tests read the source tree itself, so editing a data file can fail them
 * without any code change. They tie the listed engines to their definitions, endpoints and
 * template hosts.
 */
#include "engines/EngineCatalogue.h"
#include "engines/EngineDefinition.h"
#include "engines/EngineSelection.h"
#include "indexnow/IndexNowRequest.h"
#include "site/IniFile.h"
#include "submit/Templates.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace torvane;

using Names = std::vector<std::string>;

namespace {

const std::filesystem::path kShipped = TORVANE_SOURCE_DIR;

} // namespace

TEST(EngineCatalogue, OffersIndexAndUserEnginesSorted) {
    test::TempDir base;
    // The names are unsorted and in mixed case, and the two files use different line endings, so
    // reading and sorting are both put to work.
    base.write("data/sites.tvx", "Yahoo\r\nAlta Vista\r\nexcite\r\n");
    base.write("data/custeng.tvx", "My Engine\nBeta\n");
    // The separate reads keep the file's order; only load merges and sorts.
    EXPECT_EQ(EngineCatalogue::readEngines(base.path()), (Names{"Yahoo", "Alta Vista", "excite"}));
    EXPECT_EQ(EngineCatalogue::readCustomEngines(base.path()), (Names{"My Engine", "Beta"}));
    // "excite" stands between "Beta" and "My Engine" because case is ignored; byte order would put
    // it last.
    EXPECT_EQ(EngineCatalogue::load(base.path()),
              (Names{"Alta Vista", "Beta", "excite", "My Engine", "Yahoo"}));
}

TEST(EngineCatalogue, MissingFilesReadAsNothing) {
    test::TempDir base;
    EXPECT_FALSE(EngineCatalogue::readCategories(base.path()));
    EXPECT_FALSE(EngineCatalogue::readEngines(base.path()));
    // Having no engines of one's own is normal, so this missing file reads as an empty list, while
    // the two above are reported as absent.
    EXPECT_TRUE(EngineCatalogue::readCustomEngines(base.path()).empty());
    base.write("data/custeng.tvx", "Mine\r\n");
    EXPECT_TRUE(EngineCatalogue::load(base.path()).empty()); // no index: an empty catalogue
    // An empty index still counts as present, so the user's engines are offered.
    base.write("data/sites.tvx", "");
    EXPECT_EQ(EngineCatalogue::load(base.path()), Names{"Mine"}); // offered without a definition
}

// The shipped data lets a new user start and submit without a missing-file message.
TEST(ShippedData, EveryListedEngineHasAWellFormedDefinition) {
    ASSERT_TRUE(EngineCatalogue::readCategories(kShipped));
    const Names engines = EngineCatalogue::load(kShipped).strings();
    // Without this, an empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(engines.empty());
    for (const std::string& engine : engines) {
        auto def = EngineDefinition::open(kShipped, engine);
        ASSERT_TRUE(def) << engine;
        if (isIndexNowMethod(def->method()))
            continue; // checked below
        EXPECT_TRUE(def->method() == "POST" || def->method() == "GET") << engine;
        // Searching backwards from position 0 can match only at the start, so this is a "starts
        // with" test.
        EXPECT_EQ(def->action().rfind("http://", 0), 0u) << engine;
        EXPECT_EQ(def->engineAddress().rfind("http://", 0), 0u) << engine;
        // A missing or malformed count throws, so even an engine without extra fields needs a
        // count of 0 in its definition.
        EXPECT_NO_THROW(def->extraFields()) << engine;
        // Two templates put the category value into their address.
        const bool sendsCategory = !def->fieldName("category").empty() ||
                                   engine == "Scrub The Web" || engine == "Euro Seek Links";
        // Runs only for engines that send a category. A missing value reads as empty text, so each
        // of the 139 table positions needs an entry.
        for (int i = 0; sendsCategory && i < 139; ++i)
            EXPECT_FALSE(def->categoryValue(i).empty()) << engine << " category " << i;
    }
    for (std::string_view major : kMajorEngines)
        EXPECT_NE(std::find(engines.begin(), engines.end(), major), engines.end()) << major;
}

// One shared endpoint reaches every IndexNow engine, so only it is listed: "Select All Engines"
// then submits each site once. The engines' own endpoints ship unlisted, for custeng.tvx.
TEST(ShippedData, OnlyTheSharedIndexNowEndpointIsListed) {
    const Names engines = EngineCatalogue::load(kShipped).strings();
    const struct {
        const char* engine;
        const char* endpoint;
    } shipped[] = {
        {"IndexNow", "https://api.indexnow.org/indexnow"},
        {"Microsoft Bing", "https://www.bing.com/indexnow"},
        {"Naver", "https://searchadvisor.naver.com/indexnow"},
        {"Seznam.cz", "https://search.seznam.cz/indexnow"},
        {"Yandex", "https://yandex.com/indexnow"},
        {"Yep", "https://indexnow.yep.com/indexnow"},
    };
    for (const auto& s : shipped) {
        // Opening goes straight to the engine's own data file, so it works for engines that the
        // index does not list.
        const auto def = EngineDefinition::open(kShipped, s.engine);
        ASSERT_TRUE(def) << s.engine;
        EXPECT_EQ(def->method(), "INDEXNOW") << s.engine;
        EXPECT_EQ(def->action(), s.endpoint);
        EXPECT_EQ(def->engineAddress().rfind("https://", 0), 0u) << s.engine;
        const bool listed = std::find(engines.begin(), engines.end(), s.engine) != engines.end();
        // The comparison works both ways: IndexNow must be listed and the other six must not.
        EXPECT_EQ(listed, std::string(s.engine) == "IndexNow") << s.engine;
    }
}

TEST(ShippedData, EveryTemplateEngineIsListedWithAHost) {
    const Names engines = EngineCatalogue::load(kShipped).strings();
    const IniFile hosts(kShipped / BuiltInTemplates::kHostsFile);
    int templates = 0;
    for (const std::string& engine : engines) {
        if (!BuiltInTemplates::has(engine))
            continue;
        ++templates;
        // The fallback is empty, so a missing host entry fails just like a blank one.
        EXPECT_FALSE(hosts.readString(BuiltInTemplates::kHostsSection, engine, "").empty())
            << engine;
    }
    // The loop skips engines without a template, so one that was renamed or dropped from the index
    // would go unnoticed without this count.
    EXPECT_EQ(templates, 18);
    // Only the lengths of the two segments are checked, which catches a value that was cut or
    // padded.
    EXPECT_EQ(hosts.readString("Templates", BuiltInTemplates::kInfospaceSegmentKey, "").size(),
              17u);
    EXPECT_EQ(hosts.readString("Templates", BuiltInTemplates::kAnzwersSegmentKey, "").size(), 40u);
}

TEST(ShippedData, VersionFileHoldsTheProgramVersion) {
    const IniFile version(kShipped / "data/tvversion.tvx");
    EXPECT_EQ(version.readString("VERSION", "version", ""), TORVANE_VERSION);
    // Pins the number itself, so a new version means changing the data file, the build's macro and
    // this line together.
    EXPECT_EQ(std::string(TORVANE_VERSION), "2.04");
}
