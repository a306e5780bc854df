/*
 * Lets the user pick one of eight engines and opens that engine's search for the typed text in the
 * browser. The constructor lays the radio buttons out in display order but stores them by engine
 * id, so `chosenEngine` can turn an array index straight back into an id. Focus entering the tab
 * from elsewhere in the same window makes `focusMoved` call `TabSheet6Enter`, which rereads the
 * saved addresses into the box. "Check Site" then combines the chosen engine, the box's text and
 * the search hosts loaded at that moment.
 */
#include "ui/ranking/SearchPage.h"

#include "ranking/RankQueries.h"
#include "site/LineList.h"
#include "site/ProfileStore.h"
#include "ui/common/Captions.h"
#include "ui/common/HelpContext.h"
#include "ui/common/SimpleComboBox.h"
#include "ui/common/Text.h"
#include "ui/main/MainWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace torvane::ui {

namespace {

constexpr int kHelp = 1006;
constexpr const char* kEngineHint = "Select a search engine for this lookup.";

// The radio buttons in the order the tab shows them.
struct Radio {
    RankEngineId engine;
    const char* name;
    const char* caption;
};

// Each engine must appear here exactly once. A missing entry would still compile, leaving null
// strings in the last element and a null pointer in `radios_`, which `chosenEngine` would
// dereference.
constexpr std::array<Radio, kRankEngineCount> kRadios = {{
    {RankEngineId::InfoSeek, "isradio", "InfoSeek"},
    {RankEngineId::Yahoo, "yahooradio", "Yahoo"},
    {RankEngineId::AltaVista, "avradio", "Alta Vista"},
    {RankEngineId::Lycos, "lycosradio", "Lycos"},
    {RankEngineId::AolNetFind, "aolradio", "AOL Net Find"},
    {RankEngineId::Excite, "exciteradio", "Excite"},
    {RankEngineId::HotBot, "hbradio", "Hot Bot"},
    {RankEngineId::WebCrawler, "wcradio", "Web Crawler"},
}};

} // namespace

SearchPage::SearchPage(TForm1* form, QWidget* parent) : QWidget(parent), form_(form) {
    setObjectName("TabSheet6");
    setHelpContext(this, 45);

    auto* panel = new QFrame(this);
    panel->setObjectName("Panel2");
    panel->setFrameShape(QFrame::StyledPanel);

    auto* group = new QButtonGroup(this);
    auto* engines = new QGridLayout;
    engines->setHorizontalSpacing(16);
    engines->setVerticalSpacing(4);
    // The grid fills downwards, four to a column: Excite, at index 5, lands in row 1 of column 1.
    for (size_t i = 0; i < kRadios.size(); ++i) {
        auto* radio = describe(new QRadioButton(QString::fromLatin1(kRadios[i].caption), panel),
                               kRadios[i].name, kEngineHint, kHelp);
        group->addButton(radio);
        radios_[static_cast<size_t>(kRadios[i].engine)] = radio;
        engines->addWidget(radio, static_cast<int>(i % 4), static_cast<int>(i / 4));
    }

    search_ =
        describe(new SimpleComboBox(panel), "search",
                 "Select a URL or enter keywords to search for in the search engines.", kHelp);
    QLabel* label = caption("&URL or keywords to Check:", search_->lineEdit());
    auto* check = new QPushButton(QStringLiteral("&Check Site"), panel);
    check->setObjectName("BitBtn11");
    connect(check, &QPushButton::clicked, this, &SearchPage::BitBtn11Click);

    auto* inside = new QVBoxLayout(panel);
    inside->setContentsMargins(10, 8, 10, 10);
    inside->setSpacing(6);
    inside->addLayout(engines);
    inside->addSpacing(6);
    inside->addWidget(label);
    inside->addWidget(search_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(check);
    inside->addLayout(buttons);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->addWidget(panel);

    // The page gets no focus event when one of its children takes the focus, so it listens to the
    // whole application and `focusMoved` filters.
    connect(qApp, &QApplication::focusChanged, this, &SearchPage::focusMoved);
}

std::optional<RankEngineId> SearchPage::chosenEngine() const {
    for (size_t i = 0; i < radios_.size(); ++i)
        if (radios_[i]->isChecked())
            return static_cast<RankEngineId>(i);
    return std::nullopt;
}

void SearchPage::chooseEngine(RankEngineId engine) {
    radios_[static_cast<size_t>(engine)]->setChecked(true);
}

void SearchPage::reloadSites() {
    const auto urls = readLineList(ProfileStore(form_->baseDir()).file(ProfileStore::kUrlsFile));
    if (urls)
        search_->setItems(qsList(*urls));
}

// Acts only when the focus crosses into the page. A null pointer means it came from or went to no
// widget of this program, as when switching applications; a different window means a dialog or
// popup has just closed. Moving from the box to the button stays inside and reloads nothing.
void SearchPage::focusMoved(QWidget* old, QWidget* now) {
    if (!old || !now || !isAncestorOf(now) || isAncestorOf(old) || old->window() != window())
        return;
    TabSheet6Enter();
}

void SearchPage::TabSheet6Enter() {
    reloadSites();
}

void SearchPage::BitBtn11Click() {
    const std::optional<RankEngineId> engine = chosenEngine();
    if (!engine)
        return;
    // With no engine chosen the press does nothing. The hosts are loaded on each press rather than
    // held by the page.
    const SearchHosts hosts = SearchHosts::load(form_->baseDir(), SearchHosts::kSearchSection);
    form_->host().openBrowser(listingCheckAddress(hosts, *engine, bytes(search_->text())));
}

} // namespace torvane::ui
