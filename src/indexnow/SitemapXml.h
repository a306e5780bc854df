#pragma once

#include "indexnow/SitemapReader.h"

#include <string>
#include <string_view>

namespace torvane {

// The XML half of SitemapReader: the document, once known to be XML, fed to expat in pieces.
// Each entry's address goes into `out` when the entry closes (a <url> or <sitemap>, an RSS
// <item>, an Atom <entry>), so a document cut short keeps exactly the entries closed before the
// cut.
class SitemapXml {
public:
    SitemapXml(const std::string& name, Sitemap& out);
    ~SitemapXml();
    SitemapXml(const SitemapXml&) = delete;
    SitemapXml& operator=(const SitemapXml&) = delete;

    // What went wrong, said for the user: "line 3: mismatched tag"; empty while all is well.
    const std::string& error() const { return error_; }
    // It cannot take more: an error, or a limit reached (a warning in `out` says which).
    bool stopped() const { return stopped_; }

    void parse(std::string_view xml);
    // The end of the input. A document that ends inside its root element is cut short.
    void end();
    // The input broke off: nothing more is parsed, and what closed before stays.
    void cut(const std::string& why);

private:
    struct Handlers;

    void fail(const std::string& why);
    void stop();
    void endOfEntry();
    std::string where() const;

    const std::string& name_;
    Sitemap& out_;
    void* parser_ = nullptr;
    bool stopped_ = false;
    std::string error_;

    enum class Root { Unknown, Sitemap, Rss, Atom };
    Root root_ = Root::Unknown;
    bool foreignNamespace_ = false; // a <urlset> or <sitemapindex> outside the sitemap namespace
    std::string space_;             // the namespace of the format's elements
    int depth_ = 0;
    int maxDepth_ = SitemapReader::kMaxSitemapDepth;
    int entryDepth_ = 2;
    const char* entryName_ = "url";
    const char* locationName_ = "loc";
    std::string entryElement_, locationElement_; // their names with the namespace, as expat gives
                                                 // them
    bool inChannel_ = false;                     // RSS: inside <channel>
    bool inEntry_ = false;
    bool inLocation_ = false;
    bool hasLocation_ = false;
    bool markup_ = false; // an element inside the location's text
    std::string text_;
    std::string skippedOne_, skippedMany_;
};

} // namespace torvane
