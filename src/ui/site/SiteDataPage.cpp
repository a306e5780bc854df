/*
 * Holds the details of one site in edit controls and converts them to and from a `SiteRecord`. The
 * controls are the only copy of the data: `record` reads them as they stand and `setRecord`
 * overwrites them. The full address is kept in a hidden edit, `url_`, which `updateUrl` joins from
 * the scheme and the rest; it has to run after either part changes and before the record is used.
 * The load and save dialogs get the main form rather than this page, and the handlers here call
 * `updateUrl` around them.
 */
#include "ui/site/SiteDataPage.h"

#include "site/ProfileStore.h"
#include "ui/common/Captions.h"
#include "ui/common/HelpContext.h"
#include "ui/common/Text.h"
#include "ui/main/MainWindow.h"
#include "ui/site/SiteLoadDialog.h"
#include "ui/site/SiteSaveDialog.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace torvane::ui {

namespace {

// The memo shows lines; the record keeps them separated by CR LF.
QString memoText(const std::string& desc) {
    return qs(desc).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
// Each line feed becomes two characters, so "a\nb" grows from 3 to 4. `limitDescription` counts
// line breaks the same way. The copy is needed because `replace` changes the string in place.
std::string recordText(const QString& memo) {
    return bytes(QString(memo).replace('\n', QStringLiteral("\r\n")));
}

} // namespace

SiteDataPage::SiteDataPage(TForm1* form, QWidget* parent) : QWidget(parent), form_(form) {
    setObjectName("TabSheet1");

    url1_ = new QComboBox(this);
    url1_->setObjectName("url1");
    url1_->setEditable(true);
    url1_->addItems({QStringLiteral("http://"), QStringLiteral("https://")});
    url1_->setToolTip("Choose http:// if the page you are submitting is a normal web page.  "
                      "https:// should be selected for submitting secure websites.");
    setHelpContext(url1_, 1057);
    url2_ = addEdit("url2", "Enter the web page you wish to submit.  Do not use http://", 1057);
    // The filter lets the page see this edit lose the focus, which is when `url_` is joined again.
    url2_->installEventFilter(this);
    // This edit is in no layout. Without hiding it, it would show up in the page's top left
    // corner.
    url_ = new QLineEdit(this);
    url_->setObjectName("url");
    url_->setVisible(false);

    title_ = addEdit("title", "Enter the Title of your Web Page.  Be short and descriptive.", 1044);
    desc_ = new QPlainTextEdit(this);
    desc_->setObjectName("desc");
    desc_->setToolTip("Enter a brief description of this site.");
    // Tab moves on to the next field instead of typing a tab character, which the tab order below
    // relies on.
    desc_->setTabChangesFocus(true);
    setHelpContext(desc_, 1012);
    // `QPlainTextEdit` has no maximum length of its own, so the limit is applied after each
    // change.
    connect(desc_, &QPlainTextEdit::textChanged, this, &SiteDataPage::limitDescription);

    category_ = new QComboBox(this);
    category_->setObjectName("category");
    category_->setEditable(true);
    // Text typed by the user stays in the edit and is not added to the list on Enter.
    category_->setInsertPolicy(QComboBox::NoInsert);
    category_->setMaxVisibleItems(20);
    category_->setToolTip("Select the most appropriate category for this site.");
    // The prompt is ordinary edit text, so `record` returns it as the category until something
    // replaces it.
    category_->setEditText(QString::fromLatin1(kCategoryPrompt));
    setHelpContext(category_, 1005);

    for (int i = 0; i < SiteRecord::kKeywordCount; ++i) {
        const QByteArray name = "key" + QByteArray::number(i + 1);
        keys_[size_t(i)] = addEdit(name.constData(), "Enter a Keyword or phrase", 1025);
    }
    name_ = addEdit("name", "Enter your name, or the name of the webmaster", 1060);
    email_ = addEdit("email", "Enter the webmaster's e-mail address", 1059);
    company_ = addEdit("company", "Enter the company name", 1008);
    address_ = addEdit("address", "Enter your address.", 1002);
    city_ = addEdit("city", "Enter the city the company is located in, if applicable.", 1002);
    state_ = addEdit("state", "Enter your state.", 1002);
    zip_ = addEdit("zip", "Enter your Zip/Postal code", 1002);
    country_ = addEdit("country", "Enter your country", 1010);
    phone_ = addEdit("phone", "Enter your phone number.", 1034);
    fax_ = addEdit("fax", "Enter your fax number.", 1034);

    lastruntext_ = new QLabel(QString::fromLatin1(ProfileStore::kUnknownLastRun), this);
    lastruntext_->setObjectName("lastruntext");
    lastruntext_->setTextFormat(Qt::PlainText); // from the profile file

    auto* cleardbb = new QPushButton(QStringLiteral("Clear All Fields"), this);
    cleardbb->setObjectName("cleardbb");
    cleardbb->setToolTip("Clears all fields on this page.");
    auto* loaddbb = new QPushButton(QStringLiteral("Load Saved Site"), this);
    loaddbb->setObjectName("loaddbb");
    loaddbb->setToolTip("Loads a saved website profile.");
    auto* savedbb = new QPushButton(QStringLiteral("Save Current Site"), this);
    savedbb->setObjectName("savedbb");
    savedbb->setToolTip("Saves the current website profile.");
    // Clicking these buttons leaves the focus in the field being edited. `url2_` therefore gets no
    // focus-out from the click, and the handlers must call `updateUrl` themselves.
    for (QPushButton* button : {cleardbb, loaddbb, savedbb})
        button->setFocusPolicy(Qt::NoFocus);
    connect(cleardbb, &QPushButton::clicked, this, &SiteDataPage::cleardbbClick);
    connect(loaddbb, &QPushButton::clicked, this, &SiteDataPage::loaddbbClick);
    connect(savedbb, &QPushButton::clicked, this, &SiteDataPage::savedbbClick);

    // Layout: the site itself on top, the keywords in three rows of six, the owner's details in
    // pairs of columns, and the buttons at the foot.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    auto* urlRow = new QHBoxLayout;
    urlRow->addWidget(url1_);
    urlRow->addWidget(url2_, 1);
    grid->addWidget(caption("&Web Page:", url2_), 0, 0);
    grid->addLayout(urlRow, 0, 1);
    grid->addWidget(caption("Site &Title:", title_), 1, 0);
    grid->addWidget(title_, 1, 1);
    grid->addWidget(caption("&Description:", desc_), 2, 0, Qt::AlignTop);
    grid->addWidget(desc_, 2, 1);
    grid->addWidget(caption("&Category:", category_), 3, 0);
    grid->addWidget(category_, 3, 1);
    auto* keyGrid = new QGridLayout;
    keyGrid->setHorizontalSpacing(4);
    keyGrid->setVerticalSpacing(3);
    // Six to a row: index 13, the fourteenth keyword, goes to row 2, column 1.
    for (int i = 0; i < SiteRecord::kKeywordCount; ++i)
        keyGrid->addWidget(keys_[size_t(i)], i / 6, i % 6);
    grid->addWidget(caption("&Keywords:", keys_[0]), 4, 0, Qt::AlignTop);
    grid->addLayout(keyGrid, 4, 1);

    auto* owner = new QGridLayout;
    owner->setHorizontalSpacing(6);
    owner->setVerticalSpacing(3);
    // The letters after the ampersands differ across the whole page, captions above included, so
    // no two fields compete for an Alt key. That is why "Company Na&me" uses the m: N already
    // belongs to "Your &Name". A new caption needs a free letter, or none, like "Postal:".
    const std::pair<const char*, QLineEdit*> left[] = {{"Your &Name:", name_},
                                                       {"Company Na&me:", company_},
                                                       {"Cit&y:", city_},
                                                       {"Postal:", zip_},
                                                       {"P&hone:", phone_}};
    const std::pair<const char*, QLineEdit*> right[] = {{"&E-Mail:", email_},
                                                        {"&Address:", address_},
                                                        {"&State:", state_},
                                                        {"C&ountry:", country_},
                                                        {"&Fax:", fax_}};
    // Both arrays must have as many entries as this loop has rows.
    for (int row = 0; row < 5; ++row) {
        owner->addWidget(caption(left[row].first, left[row].second), row, 0);
        owner->addWidget(left[row].second, row, 1);
        owner->addWidget(caption(right[row].first, right[row].second), row, 2);
        owner->addWidget(right[row].second, row, 3);
    }
    owner->setColumnStretch(1, 1);
    owner->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lastruntext_, 1);
    buttons->addWidget(cleardbb);
    buttons->addWidget(loaddbb);
    buttons->addWidget(savedbb);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(grid);
    layout->addLayout(owner);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // The keyboard goes through the site first, then the owner, and last to the scheme.
    QList<QWidget*> order{url2_, title_, desc_, category_};
    for (QLineEdit* key : keys_)
        order << key;
    // The owner's fields follow the grid row by row, left then right: name and e-mail, company and
    // address, and so on. Changing the layout arrays means changing this list too.
    order << name_ << email_ << company_ << address_ << city_ << state_ << zip_ << country_
          << phone_ << fax_ << url1_;
    // Each call places one widget right after the previous one, so the pairs must be linked from
    // front to back.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
}

QLineEdit* SiteDataPage::addEdit(const char* name, const char* hint, int helpContext) {
    return describe(new QLineEdit(this), name, hint, helpContext);
}

// Nothing is checked or trimmed here. `url` comes from the hidden edit and matches the two visible
// parts only if `updateUrl` has run since they last changed.
SiteRecord SiteDataPage::record() const {
    SiteRecord record;
    record.url1 = bytes(url1_->currentText());
    record.url2 = bytes(url2_->text());
    record.url = bytes(url_->text());
    record.title = bytes(title_->text());
    record.desc = recordText(desc_->toPlainText());
    record.category = bytes(category_->currentText());
    for (size_t i = 0; i < keys_.size(); ++i)
        record.keys[i] = bytes(keys_[i]->text());
    record.name = bytes(name_->text());
    record.email = bytes(email_->text());
    record.company = bytes(company_->text());
    record.address = bytes(address_->text());
    record.city = bytes(city_->text());
    record.state = bytes(state_->text());
    record.zip = bytes(zip_->text());
    record.country = bytes(country_->text());
    record.phone = bytes(phone_->text());
    record.fax = bytes(fax_->text());
    return record;
}

// `url_` takes the record's stored value and is not joined from the two parts here; `loaddbbClick`
// does that afterwards.
void SiteDataPage::setRecord(const SiteRecord& record) {
    url1_->setEditText(qs(record.url1));
    url2_->setText(qs(record.url2));
    url_->setText(qs(record.url));
    title_->setText(qs(record.title));
    // Setting the text fires `textChanged`, so a stored description over the limit is cut at once
    // and `record` then returns the shortened text.
    desc_->setPlainText(memoText(record.desc));
    category_->setEditText(qs(record.category));
    for (size_t i = 0; i < keys_.size(); ++i)
        keys_[i]->setText(qs(record.keys[i]));
    name_->setText(qs(record.name));
    email_->setText(qs(record.email));
    company_->setText(qs(record.company));
    address_->setText(qs(record.address));
    city_->setText(qs(record.city));
    state_->setText(qs(record.state));
    zip_->setText(qs(record.zip));
    country_->setText(qs(record.country));
    phone_->setText(qs(record.phone));
    fax_->setText(qs(record.fax));
}

void SiteDataPage::setLastRunText(const QString& text) {
    lastruntext_->setText(text);
}

QString SiteDataPage::lastRunText() const {
    return lastruntext_->text();
}

void SiteDataPage::setCategories(const QStringList& categories) {
    // Clearing an editable combo box wipes its text, and filling an empty one selects the first
    // entry. The text is saved here and put back last, so the user's category survives even when
    // the new list lacks it.
    const QString text = category_->currentText();
    QStringList sorted = categories;
    // Case is ignored, and entries differing only in case keep their given order: "Books", "arts",
    // "Arts" becomes "arts", "Arts", "Books".
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    category_->clear();
    category_->addItems(sorted);
    category_->setEditText(text);
}

void SiteDataPage::updateUrl() {
    url_->setText(url1_->currentText() + url2_->text());
}

bool SiteDataPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == url2_ && event->type() == QEvent::FocusOut)
        updateUrl();
    // The event is passed on, since the edit still has to handle losing the focus itself.
    return QWidget::eventFilter(watched, event);
}

// The memo takes at most 256 characters, a line break counting as the two it is in the files.
void SiteDataPage::limitDescription() {
    const QString text = desc_->toPlainText();
    // Measures the text as it will be stored: 250 characters, 5 of them line breaks, count as 255.
    const qsizetype length = text.size() + text.count('\n');
    if (length <= kDescriptionLimit)
        return;
    // `keep` counts characters of the memo and `counted` their stored width. With 255 plain
    // characters followed by a line break, the break would bring the count to 257, over 256, so it
    // is dropped whole and `keep` stays at 255. A break is never cut in half.
    qsizetype keep = 0;
    qsizetype counted = 0;
    while (keep < text.size()) {
        const qsizetype width = text[keep] == '\n' ? 2 : 1;
        if (counted + width > kDescriptionLimit)
            break;
        counted += width;
        ++keep;
    }
    // `setPlainText` would emit `textChanged` and call this slot again from within itself.
    const QSignalBlocker blocker(desc_);
    desc_->setPlainText(text.left(keep));
    // Replacing the text puts the cursor at the start, and further typing would go in front of the
    // description. It moves to the end even when the edit was made in the middle.
    desc_->moveCursor(QTextCursor::End);
}

void SiteDataPage::cleardbbClick() {
    url1_->setEditText(QString());
    url2_->clear();
    // Must follow the clearing of both parts; only then does the join leave `url_` empty too.
    updateUrl();
    title_->clear();
    desc_->clear();
    for (QLineEdit* key : keys_)
        key->clear();
    for (QLineEdit* edit :
         {name_, company_, city_, country_, email_, address_, state_, zip_, phone_, fax_})
        edit->clear();
    category_->setEditText(QStringLiteral("SELECT A CATEGORY"));
}

void SiteDataPage::loaddbbClick() {
    // Without a profiles file there is nothing to choose from, so the dialog is not opened.
    if (!ProfileStore(form_->baseDir()).profilesFileExists()) {
        form_->host().showMessage("You cannot load a site profile until you save one.");
        return;
    }
    Tsiteload dialog(form_);
    dialog.exec();
    // Runs whatever way the dialog closed. After a load it replaces the stored `url` with the join
    // of the loaded parts; after a cancel it joins the parts already there.
    updateUrl();
}

void SiteDataPage::savedbbClick() {
    // Only the part after the scheme is required. The scheme alone is not enough, and all other
    // fields may be empty.
    if (url2_->text().isEmpty()) {
        form_->host().showMessage("You must at least have a web site entered to save.");
        return;
    }
    // The button took no focus, so an address just typed may not be in `url_` yet. It is joined
    // before the dialog opens.
    updateUrl();
    Tsitesave dialog(form_);
    dialog.exec();
}

} // namespace torvane::ui
