/*
 * Builds the settings page and converts between its controls and an AppSettings value. setSettings
 * fills the controls and settings reads them back, so a new setting needs a line in both or it is
 * lost on the way. Most boxes are passive and are read when the settings are wanted, but the two
 * proxy texts act at once: their handlers call the main window, which reads the values back from
 * this page and hands them to the submission client. The daily limit rows are made from the rank
 * engine definitions found at construction. The log, sound and update buttons work through the
 * main window's host and base directory.
 */
#include "ui/options/OptionsPage.h"

#include "ranking/RankDefinition.h"
#include "settings/SettingsStore.h"
#include "ui/common/Captions.h"
#include "ui/common/HelpContext.h"
#include "ui/common/Text.h"
#include "ui/indexnow/IndexNowGroup.h"
#include "ui/main/MainWindow.h"
#include "ui/submit/LogViewer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace torvane::ui {

namespace {

// The box starts without a parent and gets one from the column it is added to. Setting the layout
// makes the controls in it children of the box, though they were created as children of the page.
QGroupBox* group(const char* title, QLayout* layout) {
    auto* box = new QGroupBox(QString::fromLatin1(title));
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(3);
    box->setLayout(layout);
    return box;
}

} // namespace

// The controls are created first, then arranged. TForm1 has not yet stored its pointer to this
// page while this runs, so nothing here may lead to form_->applyProxy(), which reads through that
// pointer.
OptionsPage::OptionsPage(TForm1* form, QWidget* parent) : QWidget(parent), form_(form) {
    setObjectName("TabSheet7");

    // The last argument is the help context tied to the control, which decides the section F1
    // opens while it has the focus.
    goldname_ = addEdit("goldname", "", 1039);
    goldurl_ = addEdit("goldurl", "", 1039);
    proxycheck_ =
        addCheck("proxycheck", "&Proxy Server", "Click if you are using a proxy server.", 1020);
    proxyserver_ = addEdit("proxyserver", "Enter your proxy server if you go through one.", 1020);
    proxyport_ = addEdit("proxyport", "The port your Proxy Server is on.", 1020);
    // Set before the text signals are connected below; afterwards it would call proxyportChange,
    // and through it the main window, in mid-construction.
    proxyport_->setText(QStringLiteral("80"));
    proxyport_->setMaximumWidth(60);
    // Matches the check box, which starts unchecked. Its toggled signal comes only with a change,
    // so the first state has to be set by hand.
    proxyserver_->setEnabled(false);
    proxyport_->setEnabled(false);
    connect(proxycheck_, &QCheckBox::toggled, this, &OptionsPage::proxycheckClick);
    // textChanged also fires when a program sets the text, so loading settings passes the proxy on
    // in the same way as typing does.
    connect(proxyserver_, &QLineEdit::textChanged, this, &OptionsPage::proxyserverChange);
    connect(proxyport_, &QLineEdit::textChanged, this, &OptionsPage::proxyportChange);

    parallelrequests_ = new QSpinBox(this);
    parallelrequests_->setObjectName("parallelrequests");
    // The spin box holds every value inside this range, including one set from stored settings, so
    // settings never returns less than 1.
    parallelrequests_->setRange(1, kMaxParallelRequests);
    parallelrequests_->setToolTip("How many submissions a run, and how many engines of "
                                  "data/rank a rank check, ask at once; 1 asks one after "
                                  "another.");

    smtpserv_ = addEdit("smtpserv", "The SMTP server you send mail through.", 1014);
    fromaddr_ = addEdit(
        "fromaddr", "Your e-mail address.  This is the reply to address for outgoing mail.", 1014);
    emailfrom_ = addEdit("emailfrom", "Outgoing mail will show as being from this name.", 1014);
    emailsubj_ = addEdit("emailsubj", "Default subject of outgoing e-mail reports.", 1014);
    smtpsecurity_ = describe(new QComboBox(this), "smtpsecurity",
                             "How the connection to the SMTP server is protected: None (port "
                             "25), STARTTLS (port 587) or TLS (port 465).",
                             1014);
    // Each entry has a shown text and a data word. The data word is what settings stores and what
    // setSettings looks for, so the captions can change without affecting stored files.
    smtpsecurity_->addItem(QStringLiteral("None"), QStringLiteral("none"));
    smtpsecurity_->addItem(QStringLiteral("STARTTLS"), QStringLiteral("starttls"));
    smtpsecurity_->addItem(QStringLiteral("TLS"), QStringLiteral("tls"));
    smtpuser_ = addEdit("smtpuser", "Your login at the SMTP server; empty for none.", 1014);
    smtppassword_ = addEdit("smtppassword", "The password of that login.", 1014);
    smtppassword_->setEchoMode(QLineEdit::Password);
    // These two texts stand until setSettings replaces them, and they remain if the settings
    // cannot be loaded.
    emailfrom_->setText(QStringLiteral("Torvane by Quillon"));
    emailsubj_->setText(QStringLiteral("Torvane Report"));

    subwavchk_ = addCheck("subwavchk", "After Each &Submission",
                          "Check to play a WAV sound after each engine submission.", 1056);
    sitewavchk_ =
        addCheck("sitewavchk", "After Each Site &Run",
                 "Check to play a WAV sound after each site is completed on batch runs.", 1056);
    completewavchk_ = addCheck("completewavchk", "After C&ompletion",
                               "Check to play a WAV sound after a full run is completed.", 1056);
    failwavchk_ = addCheck("failwavchk", "After Each &Failure",
                           "Check to play a WAV sound when an engine submission fails.", 1056);
    subwav_ = addEdit("subwav", "Wav Filename and Path", 1056);
    sitewav_ = addEdit("sitewav", "Wav Filename and Path", 1056);
    completewav_ = addEdit("completewav", "Wav Filename and Path", 1056);
    failwav_ = addEdit("failwav", "Wav Filename and Path", 1056);

    emailcheck_ = addCheck("emailcheck", "&E-Mail",
                           "Click if you would like E-Mail reports auto-generated and sent after "
                           "each site run",
                           2001);
    htmlcheck_ =
        addCheck("htmlcheck", "&HTML",
                 "Click if you would like HTML reports auto-generated after each site run", 2001);
    textcheck_ =
        addCheck("textcheck", "&Text",
                 "Click if you would like Text reports auto-generated after each site run", 2001);

    searxnginstance_ =
        addEdit("searxnginstance", "The address of your SearXNG instance, with JSON turned on", 0);
    bravekey_ = addEdit("bravekey", "Your Brave Search API subscription token", 0);
    serpapikey_ = addEdit("serpapikey", "Your SerpApi key", 0);
    // The keys can be read while they are being typed and are masked once the box loses the focus.
    for (QLineEdit* key : {bravekey_, serpapikey_})
        key->setEchoMode(QLineEdit::PasswordEchoOnEdit);

    custmemo_ = new QPlainTextEdit(this);
    custmemo_->setObjectName("custmemo");
    custmemo_->setToolTip("Enter a message to include at the top of E-Mail reports");
    custmemo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control instead of putting a tab character into the message.
    custmemo_->setTabChangesFocus(true);
    // Two lines at the least (it scrolls): its column gives it what the groups above leave.
    custmemo_->setMinimumHeight(custmemo_->fontMetrics().lineSpacing() * 2 +
                                2 * custmemo_->frameWidth() + 4);
    // The memo is not made through describe, so its name, hint and help context are set one by
    // one.
    setHelpContext(custmemo_, 2002);

    auto* viewLog = new QPushButton(QStringLiteral("&View Error Log"), this);
    viewLog->setObjectName("BitBtn4");
    viewLog->setToolTip("View Torvane Error Log");
    auto* clearLog = new QPushButton(QStringLiteral("Clear Error &Log"), this);
    clearLog->setObjectName("BitBtn8");
    clearLog->setToolTip("Delete Torvane ErrorLog File.");
    auto* update =
        describe(new QPushButton(QStringLiteral("Update En&gine Data"), this), "Updatebtn",
                 "Connect to Quillon and retrieve updated engine data files.", 0);
    // The same update window opens from the File menu, so the work itself stays in the main
    // window.
    connect(update, &QPushButton::clicked, this, &OptionsPage::UpdatebtnClick);
    connect(viewLog, &QPushButton::clicked, this, &OptionsPage::BitBtn4Click);
    connect(clearLog, &QPushButton::clicked, this, &OptionsPage::BitBtn8Click);

    // Left column: report data, proxy, mail with its login, rank engines; right column: sounds,
    // IndexNow, automatic reports, message.
    auto* report = new QGridLayout;
    report->addWidget(caption("&Name on Reports:", goldname_), 0, 0);
    report->addWidget(goldname_, 0, 1);
    report->addWidget(caption("&URL on Reports:", goldurl_), 1, 0);
    report->addWidget(goldurl_, 1, 1);

    auto* proxy = new QGridLayout;
    proxy->addWidget(proxycheck_, 0, 0);
    auto* portRow = new QHBoxLayout;
    portRow->addStretch(1);
    portRow->addWidget(caption("Po&rt", proxyport_));
    portRow->addWidget(proxyport_);
    proxy->addLayout(portRow, 0, 1);
    // Spans both columns, so the server address gets the full width below the check box and the
    // port.
    proxy->addWidget(proxyserver_, 1, 0, 1, 2);
    auto* parallelRow = new QHBoxLayout;
    parallelRow->addWidget(caption("Requests at &once:", parallelrequests_));
    parallelRow->addWidget(parallelrequests_);
    parallelRow->addStretch(1);
    proxy->addLayout(parallelRow, 2, 0, 1, 2);

    auto* mail = new QGridLayout;
    mail->addWidget(caption("S&MTP Server:", smtpserv_), 0, 0);
    mail->addWidget(smtpserv_, 0, 1);
    auto* securityRow = new QHBoxLayout;
    securityRow->addWidget(smtpsecurity_);
    // The stretch takes up the spare width, and the combo box stays as wide as its entries need.
    securityRow->addStretch(1);
    mail->addWidget(caption("Securit&y:", smtpsecurity_), 1, 0);
    mail->addLayout(securityRow, 1, 1);
    mail->addWidget(caption("Log&in:", smtpuser_), 2, 0);
    mail->addWidget(smtpuser_, 2, 1);
    mail->addWidget(caption("Pass&word:", smtppassword_), 3, 0);
    mail->addWidget(smtppassword_, 3, 1);
    mail->addWidget(caption("Mail From A&ddress:", fromaddr_), 4, 0);
    mail->addWidget(fromaddr_, 4, 1);
    mail->addWidget(caption("Mail From Na&me:", emailfrom_), 5, 0);
    mail->addWidget(emailfrom_, 5, 1);
    mail->addWidget(caption("Su&bject:", emailsubj_), 6, 0);
    mail->addWidget(emailsubj_, 6, 1);

    // Each sound on one row: its check box, then the picker button at the left of the path.
    auto* sounds = new QGridLayout;
    sounds->setColumnMinimumWidth(0, 0);
    // This table and the button names below are matched by index: row 1 joins sitewavchk_,
    // sitewav_ and "sitewavbtn". A sound added to one must be added to the other at the same
    // place, and the loop's count of 4 raised.
    const std::pair<QCheckBox*, QLineEdit*> rows[] = {{subwavchk_, subwav_},
                                                      {sitewavchk_, sitewav_},
                                                      {completewavchk_, completewav_},
                                                      {failwavchk_, failwav_}};
    const char* buttonNames[] = {"subwavbtn", "sitewavbtn", "completewavbtn", "failwavbtn"};
    for (int row = 0; row < 4; ++row) {
        QLineEdit* path = rows[row].second;
        auto* pick = new QToolButton(this);
        pick->setObjectName(QString::fromLatin1(buttonNames[row]));
        pick->setText(QStringLiteral("..."));
        pick->setToolTip(QStringLiteral("Select a WAV Sound"));
        setHelpContext(pick, 1056);
        // The pointer is captured by value, so each button keeps the path box of its own row after
        // the loop has moved on.
        connect(pick, &QToolButton::clicked, this, [this, path] { chooseWav(path); });
        sounds->addWidget(rows[row].first, row, 0);
        sounds->addWidget(pick, row, 1);
        sounds->addWidget(path, row, 2);
    }
    // Spare width goes to the path column, leaving the check boxes and buttons at their natural
    // size.
    sounds->setColumnStretch(2, 1);

    auto* autoReports = new QHBoxLayout;
    autoReports->addWidget(emailcheck_);
    autoReports->addWidget(htmlcheck_);
    autoReports->addWidget(textcheck_);
    autoReports->addStretch(1);

    auto* logButtons = new QHBoxLayout;
    logButtons->addWidget(update);
    logButtons->addWidget(viewLog);
    logButtons->addWidget(clearLog);

    auto* left = new QVBoxLayout;
    left->setSpacing(3);
    left->addWidget(group("Report Data", report));
    left->addWidget(group("Firewall / Proxy", proxy));
    left->addWidget(group("E-Mail Reports", mail));
    auto* rankEngines = new QGridLayout;
    rankEngines->addWidget(caption("SearXNG &Instance:", searxnginstance_), 0, 0);
    rankEngines->addWidget(searxnginstance_, 0, 1);
    rankEngines->addWidget(caption("Brave Search &Key:", bravekey_), 1, 0);
    rankEngines->addWidget(bravekey_, 1, 1);
    rankEngines->addWidget(caption("SerpApi Ke&y:", serpapikey_), 2, 0);
    rankEngines->addWidget(serpapikey_, 2, 1);
    // A daily request limit for each engine of data/rank, so that a quota is never overrun. The
    // limits have a grid of their own under one heading: their short labels keep the column
    // narrow enough for the page to fit the window's width, which the long key labels beside
    // the wide spin boxes did not.
    auto* limits = new QGridLayout;
    limits->setContentsMargins(8, 0, 0, 0);
    // The rows follow the definitions present when the page is built; an engine added to the
    // folder later gets its row when the page is next created.
    for (const std::string& engine : RankDefinition::names(form_->baseDir())) {
        // Starts as the engine's own name, which remains if the load below throws, so a definition
        // that cannot be read still gets a row and keeps its limit.
        std::string caption = engine;
        try {
            caption = RankDefinition::load(form_->baseDir(), engine).caption;
        } catch (const std::exception&) {
            // Listed under its file name; a check says what is wrong with the file.
        }
        auto* box = new QSpinBox(this);
        // Spaces are taken out of the object name: an engine called "My Engine" gets
        // "rankdailylimit_MyEngine". The row itself keeps the full name, which is the one used
        // with the settings.
        box->setObjectName("rankdailylimit_" + qs(engine).remove(' '));
        box->setRange(0, 1000000);
        // Qt shows this text in place of the lowest value, so 0 appears as "No limit".
        box->setSpecialValueText(QStringLiteral("No limit"));
        box->setToolTip(qs("The most requests a day (UTC) the rank check sends " + caption +
                           "; the check stops the engine before it would pass them."));
        // Read once and used for both widgets, because adding the label makes the grid grow and a
        // second call would give the next row. An empty grid already reports one row, so the first
        // engine lands in row 1.
        const int row = limits->rowCount();
        // The local text named caption hides the caption() helper inside this loop, so the label
        // and its buddy are set up directly.
        auto* label = new QLabel(qs(caption + ":"));
        label->setBuddy(box);
        limits->addWidget(label, row, 0);
        limits->addWidget(box, row, 1);
        // The last member is the stored text of the limit. It is empty until setSettings fills it,
        // and settings compares the box with it.
        dailyLimits_.push_back(DailyLimitRow{engine, box, ""});
    }
    // Added even when data/rank defines no engine, so the grid has an owner; it is empty then.
    limits->setColumnStretch(1, 1);
    // The heading is left out when there are no rows for it to introduce.
    if (!dailyLimits_.empty())
        rankEngines->addWidget(new QLabel(QStringLiteral("Daily request limits:")), 3, 0, 1, 2);
    rankEngines->addLayout(limits, 4, 0, 1, 2);
    left->addWidget(group("Rank Engines", rankEngines));
    // Takes the left column's spare height, so its groups stay together at the top.
    left->addStretch(1);

    auto* right = new QVBoxLayout;
    right->setSpacing(3);
    right->addWidget(group("Wav Sounds", sounds));
    // Must exist before settings or setSettings is called, since both use it without a check.
    indexNow_ = new IndexNowGroup(form_, this);
    right->addWidget(indexNow_);
    right->addWidget(group("Auto Reports", autoReports));
    right->addWidget(caption("Custom Message for E-Mail Reports:", custmemo_));
    // The stretch factor of 1 gives the memo the right column's spare height; the groups above it
    // have none.
    right->addWidget(custmemo_, 1);
    right->addLayout(logButtons);

    // The settings have outgrown the window's height: the page scrolls rather than squeeze them.
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(8);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("optionsscroll");
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the visible area and scrolls only in height. With the
    // horizontal bar switched off below, anything too wide would be cut off with no way to reach
    // it, so both columns must fit.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the content, and with it of the controls placed in the
    // two columns.
    scroll->setWidget(content);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(scroll);
}

// describe hands back the widget it was given, still with its own type, so the creation and the
// set-up fit in one expression.
QLineEdit* OptionsPage::addEdit(const char* name, const char* hint, int helpContext) {
    return describe(new QLineEdit(this), name, hint, helpContext);
}

QCheckBox* OptionsPage::addCheck(const char* name, const char* caption, const char* hint,
                                 int helpContext) {
    return describe(new QCheckBox(QString::fromLatin1(caption), this), name, hint, helpContext);
}

// Texts are taken as they stand, without checks: a port that is no number is stored as typed,
// while proxyPortNumber_ keeps the last good one. Settings without a control here hold their
// AppSettings defaults, and TForm1::settings puts the real values over four of them.
AppSettings OptionsPage::settings() const {
    AppSettings settings;
    settings.goldName = bytes(goldname_->text());
    settings.goldUrl = bytes(goldurl_->text());
    settings.proxy = proxycheck_->isChecked();
    settings.proxyServer = bytes(proxyserver_->text());
    settings.proxyPort = bytes(proxyport_->text());
    settings.parallelRequests = std::to_string(parallelrequests_->value());
    settings.autoMail = emailcheck_->isChecked();
    settings.autoHtml = htmlcheck_->isChecked();
    settings.autoText = textcheck_->isChecked();
    settings.smtpServer = bytes(smtpserv_->text());
    settings.emailAddr = bytes(fromaddr_->text());
    settings.emailFrom = bytes(emailfrom_->text());
    settings.emailSubject = bytes(emailsubj_->text());
    // Takes the entry's data word, so choosing "STARTTLS" stores "starttls".
    settings.smtpSecurity = bytes(smtpsecurity_->currentData().toString());
    settings.smtpUser = bytes(smtpuser_->text());
    settings.smtpPassword = bytes(smtppassword_->text());
    settings.wavSubmission = subwavchk_->isChecked();
    settings.wavSiteRun = sitewavchk_->isChecked();
    settings.wavComplete = completewavchk_->isChecked();
    settings.wavFailure = failwavchk_->isChecked();
    settings.submissionWav = bytes(subwav_->text());
    settings.siteRunWav = bytes(sitewav_->text());
    settings.completeWav = bytes(completewav_->text());
    settings.failureWav = bytes(failwav_->text());
    settings.indexNowKey = indexNow_->key();
    settings.indexNowKeyLocation = indexNow_->keyLocation();
    settings.searxngInstance = bytes(searxnginstance_->text());
    settings.braveSearchKey = bytes(bravekey_->text());
    settings.serpApiKey = bytes(serpapikey_->text());
    for (const DailyLimitRow& row : dailyLimits_) {
        // A text that gives no count is shown as 0, and while the box stays at 0 the two sides are
        // equal and the text goes back exactly as loaded. Once the user sets the box to 50, the
        // sides differ and "50" is stored.
        const bool unchanged = rankDailyLimitCount(row.loaded).value_or(0) == row.box->value();
        setRankDailyLimit(settings, row.engine,
                          unchanged ? row.loaded : std::to_string(row.box->value()));
    }
    return settings;
}

// Some of these calls have effects beyond the page: the proxy texts reach the submission client
// through their handlers, and a bad port brings up an error message while the loading continues.
void OptionsPage::setSettings(const AppSettings& settings) {
    goldname_->setText(qs(settings.goldName));
    goldurl_->setText(qs(settings.goldUrl));
    proxycheck_->setChecked(settings.proxy);
    // Called directly because setChecked sends no signal when the state stays the same; the two
    // boxes are brought into line either way.
    proxycheckClick();
    // A changed server goes to the submission client at once, still with the earlier port number.
    // The port on the next line follows with a second call, after which both are current. If the
    // stored port equals the text already shown, no signal comes and none is needed.
    proxyserver_->setText(qs(settings.proxyServer));
    proxyport_->setText(qs(settings.proxyPort));
    parallelrequests_->setValue(parallelRequests(settings));
    emailcheck_->setChecked(settings.autoMail);
    htmlcheck_->setChecked(settings.autoHtml);
    textcheck_->setChecked(settings.autoText);
    smtpserv_->setText(qs(settings.smtpServer));
    fromaddr_->setText(qs(settings.emailAddr));
    emailfrom_->setText(qs(settings.emailFrom));
    emailsubj_->setText(qs(settings.emailSubject));
    // A stored text the list does not know (edited by hand) is kept as it is, so closing the
    // window does not change it behind the user's back; sending says what is wrong with it.
    const QString security = qs(settings.smtpSecurity).toLower();
    // The search uses lower case, so a stored "TLS" finds the entry "tls", and an empty text means
    // "none". On the next save the entry's own spelling replaces the stored one.
    int choice = smtpsecurity_->findData(security.isEmpty() ? QStringLiteral("none") : security);
    if (choice < 0) {
        // The stored text serves as both caption and data, in its original spelling, so settings
        // returns it unchanged. The new entry is the last one, hence count() - 1.
        smtpsecurity_->addItem(qs(settings.smtpSecurity), qs(settings.smtpSecurity));
        choice = smtpsecurity_->count() - 1;
    }
    smtpsecurity_->setCurrentIndex(choice);
    smtpuser_->setText(qs(settings.smtpUser));
    smtppassword_->setText(qs(settings.smtpPassword));
    subwavchk_->setChecked(settings.wavSubmission);
    sitewavchk_->setChecked(settings.wavSiteRun);
    completewavchk_->setChecked(settings.wavComplete);
    failwavchk_->setChecked(settings.wavFailure);
    subwav_->setText(qs(settings.submissionWav));
    sitewav_->setText(qs(settings.siteRunWav));
    completewav_->setText(qs(settings.completeWav));
    failwav_->setText(qs(settings.failureWav));
    indexNow_->setKey(settings.indexNowKey);
    indexNow_->setKeyLocation(settings.indexNowKeyLocation);
    searxnginstance_->setText(qs(settings.searxngInstance));
    bravekey_->setText(qs(settings.braveSearchKey));
    serpapikey_->setText(qs(settings.serpApiKey));
    for (DailyLimitRow& row : dailyLimits_) {
        // The text is kept beside the number because the box cannot show everything a text can
        // hold; settings needs it to tell an untouched row from an edited one.
        row.loaded = rankDailyLimitText(settings, row.engine);
        row.box->setValue(rankDailyLimitCount(row.loaded).value_or(0));
    }
    // The narrow boxes show the start of a long name or address rather than its end; the sound
    // paths keep showing their file names.
    for (QLineEdit* edit : {goldname_, goldurl_, proxyserver_, smtpserv_, smtpuser_, fromaddr_,
                            emailfrom_, emailsubj_})
        edit->setCursorPosition(0);
}

QStringList OptionsPage::customMessage() const {
    const QString text = custmemo_->toPlainText();
    // Splitting an empty text would give a list with one empty line, so an empty memo is turned
    // into an empty list. Blank lines within a message are kept: a first line, a blank one and a
    // third come back as three entries.
    return text.isEmpty() ? QStringList() : text.split('\n');
}

void OptionsPage::setCustomMessage(const QStringList& lines) {
    // Joins with the same character customMessage splits at, so a list read from the memo can be
    // put back without change.
    custmemo_->setPlainText(lines.join('\n'));
}

void OptionsPage::proxycheckClick() {
    // Only the access changes. The texts stay in the disabled boxes and are still saved, so
    // ticking the box again brings the same proxy back.
    proxyserver_->setEnabled(proxycheck_->isChecked());
    proxyport_->setEnabled(proxycheck_->isChecked());
}

std::string OptionsPage::proxyServer() const {
    return bytes(proxyserver_->text());
}

// Runs at each change of the text, so while an address is being typed the client receives every
// partial form of it, ending with the complete one.
void OptionsPage::proxyserverChange() {
    form_->applyProxy();
}

// The port reaches the HTTP client as a number; a text that is not one is reported, and the
// client keeps the port it had.
void OptionsPage::proxyportChange() {
    if (const std::optional<int> port = parseStoredNumber(bytes(proxyport_->text()))) {
        // Stored before the call below, because applyProxy asks this page for the number again and
        // would otherwise pass on the old one. Typing 8080 digit by digit applies 8, 80, 808 and
        // finally 8080.
        proxyPortNumber_ = *port;
        form_->applyProxy();
        return;
    }
    form_->host().showError(notAnIntegerMessage(bytes(proxyport_->text())));
}

void OptionsPage::chooseWav(QLineEdit* path) {
    FileChoice choice;
    choice.title = "Select a WAV Sound";
    choice.filter = "WAV files|*.WAV";
    choice.defaultExtension = "WAV";
    // Without a chosen file there is no value, and the box keeps its path.
    if (const std::optional<std::string> file = form_->host().chooseOpenFile(choice))
        path->setText(qs(*file));
}

Tlogview* OptionsPage::lastLogView() const {
    return lastLogView_;
}

void OptionsPage::UpdatebtnClick() {
    form_->UpdatebtnClick();
}

void OptionsPage::BitBtn4Click() {
    // Checked first, so no empty viewer opens when there is no log.
    if (!errorLogExists(form_->baseDir())) {
        form_->host().showMessage("There is no error log to view");
        return;
    }
    auto* viewer = new Tlogview(form_);
    // Each click opens a further viewer and this remembers the newest, the one BitBtn8Click
    // empties. An earlier viewer that is still open keeps its lines.
    lastLogView_ = viewer;
    viewer->show();
    viewer->setLines(errorLogLines(form_->baseDir()));
}

void OptionsPage::BitBtn8Click() {
    // On false the method ends here, leaving an open viewer's lines in place and showing no
    // message of success.
    if (!clearErrorLog(form_->baseDir(), form_->host()))
        return;
    // An open viewer holds lines it was given earlier, so it has to be emptied separately or it
    // would go on showing the cleared log.
    if (lastLogView_)
        lastLogView_->clearList();
    form_->host().showMessage("Error Log Cleared");
}

} // namespace torvane::ui
