// An engine index of millions of names in the window, as the update server can send it: list
// widgets kept an item for each name, fifty times the file, and every list of engines was a copy.
// The window's lists now read the one index in place.

#include "ui/UiTestSupport.h"

#include "support/Sanitizers.h"
#include "ui/submit/SubmitTab.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>

#include <sys/resource.h>

using namespace torvane;
using namespace torvane::test;

namespace {

constexpr size_t kFileSize = 50u << 20;
// The window with the shipped data takes about 45 MB before it reads anything large.
constexpr size_t kBaseline = 60u << 20;
// The index and its sorted copy, each the file's text and four bytes a line, while it is sorted.
constexpr size_t kTimesFileSize = 4;
// A list view, once drawn, keeps where each of its rows lies: four bytes a row, for each of the
// three lists.
constexpr size_t kViewBytesPerName = 3 * 4;

size_t peakMemory() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<size_t>(usage.ru_maxrss) * 1024;
}

} // namespace

class LargeEngineIndexTest : public QObject {
    Q_OBJECT

private slots:
    void everyEngineChosenAndRun();

private:
    ConfigHome config_;
};

void LargeEngineIndexTest::everyEngineChosenAndRun() {
    if (sanitized())
        QSKIP("the sanitizers' own bookkeeping inflates every allocation");
    TempDir base;
    layOutBase(base);
    size_t names = 0;
    {
        std::string index;
        index.reserve(kFileSize + 64);
        for (; index.size() < kFileSize; ++names)
            index.append(std::to_string(names % 7919)).append("e\r\n");
        base.write("data/sites.tvx", index);
    }
    base.write("data/custeng.tvx", "my engine\r\n");
    ++names;

    Window window(base.path());
    window->FormCreate();
    window->show();
    auto* available = window.find<QListView>("ListBox1");
    QCOMPARE(size_t(rowCountOf(available)), names);
    QCOMPARE(available->model()->index(0, 0).data().toString(), QStringLiteral("0e"));

    window.find<QPushButton>("Button2")->click(); // Select All Engines
    QCOMPARE(window.find<QLabel>("Label3")->text(),
             QStringLiteral("%1 Engines to be submitted").arg(names));
    auto* left = window.find<QListView>("ListBox3");
    QCOMPARE(size_t(rowCountOf(left)), names);
    // Each list drawn, as the user sees it.
    left->grab();
    window->showPage(ui::TForm1::Page::Engines);
    available->grab();
    window.find<QListView>("ListBox2")->grab();
    window->showPage(ui::TForm1::Page::Submit);

    // The run goes through the list: its first engine has no data file, which stops it there.
    // The site is the Site Data tab's own, so it goes out without a saved profile.
    SiteRecord site = window->siteRecord();
    site.url1 = "http://";
    site.url2 = "example.com/";
    site.updateUrl();
    window->setSiteRecord(site);
    window->submitTab()->appendSite("http://example.com/");
    window.find<QPushButton>("BitBtn1")->click();
    QCOMPARE(window.messages.last(), QStringLiteral("Data file for 0e missing."));
    QCOMPARE(size_t(rowCountOf(left)), names);

    QVERIFY2(peakMemory() <= kTimesFileSize * kFileSize + kViewBytesPerName * names + kBaseline,
             qPrintable(QStringLiteral("peak %1 MB").arg(peakMemory() >> 20)));
}

QTEST_MAIN(LargeEngineIndexTest)
#include "LargeEngineIndexTest.moc"
