/*
 * Edits the IndexNow key and the location of its file, and makes, saves and checks them. The two
 * text fields are the only store in this class, so saving and checking work with what is typed at
 * that moment. A check is one blocking call in checkkeybtnClick; while it lasts, check_ points to
 * its transport, through which a second click or abandonCheck ends it.
 */
#include "ui/indexnow/IndexNowGroup.h"

#include "indexnow/IndexNowKey.h"
#include "indexnow/KeyFileCheck.h"
#include "net/HttpTransport.h"
#include "ui/common/Captions.h"
#include "ui/common/HelpContext.h"
#include "ui/common/Text.h"
#include "ui/main/MainWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace torvane::ui {

namespace {

constexpr int kHelpContext = 2010;

// Used both at construction and when a check ends, so the button returns to the very same caption.
QString checkCaption() {
    return QStringLiteral("&Check Key File");
}

} // namespace

IndexNowGroup::IndexNowGroup(TForm1* form, QWidget* parent)
    : QGroupBox(QStringLiteral("IndexNow"), parent), form_(form) {
    setObjectName("indexnowgroup");
    setHelpContext(this, kHelpContext);
    indexnowkey_ =
        describe(new QLineEdit(this), "indexnowkey",
                 "Your IndexNow key: 8 to 128 letters, digits and hyphens.", kHelpContext);
    indexnowkeyloc_ = describe(new QLineEdit(this), "indexnowkeyloc",
                               "Where engines find the key file: empty for KEY.txt at the root of "
                               "each site, a path such as /keys/KEY.txt, or a full address.",
                               kHelpContext);
    auto* newKey = describe(new QPushButton(QStringLiteral("Ne&w Key"), this), "newkeybtn",
                            "Make a new random key.", kHelpContext);
    auto* saveKey = describe(
        new QPushButton(QStringLiteral("Save Ke&y File..."), this), "savekeybtn",
        "Save KEY.txt, holding the key, to upload to the root of your site.", kHelpContext);
    // Kept as a member, unlike the other two buttons, because its caption changes while a check
    // runs.
    checkkeybtn_ = describe(new QPushButton(checkCaption(), this), "checkkeybtn",
                            "Fetch the current site's key file and compare it.", kHelpContext);
    connect(newKey, &QPushButton::clicked, this, &IndexNowGroup::newkeybtnClick);
    connect(saveKey, &QPushButton::clicked, this, &IndexNowGroup::savekeybtnClick);
    connect(checkkeybtn_, &QPushButton::clicked, this, &IndexNowGroup::checkkeybtnClick);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(3);
    layout->addWidget(caption("&Key:", indexnowkey_), 0, 0);
    layout->addWidget(indexnowkey_, 0, 1);
    layout->addWidget(caption("Key F&ile:", indexnowkeyloc_), 1, 0);
    layout->addWidget(indexnowkeyloc_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(newKey);
    buttons->addWidget(saveKey);
    buttons->addWidget(checkkeybtn_);
    layout->addLayout(buttons, 2, 0, 1, 2);
}

std::string IndexNowGroup::key() const {
    // The text as it stands, not validated; savekeybtnClick tests it before use.
    return bytes(indexnowkey_->text());
}

std::string IndexNowGroup::keyLocation() const {
    return bytes(indexnowkeyloc_->text());
}

void IndexNowGroup::setKey(const std::string& key) {
    indexnowkey_->setText(qs(key));
}

void IndexNowGroup::setKeyLocation(const std::string& location) {
    indexnowkeyloc_->setText(qs(location));
}

// Asks only if there is a key to lose: an empty field is filled at once, and answering no leaves
// the old key in place.
void IndexNowGroup::newkeybtnClick() {
    // The published key files hold the old key; a new one makes them useless until replaced.
    if (!indexnowkey_->text().isEmpty() &&
        !form_->host().askYesNo("Replace the IndexNow key? Every site's key file must then be "
                                "replaced with the new one."))
        return;
    setKey(newIndexNowKey());
}

void IndexNowGroup::savekeybtnClick() {
    const std::string current = key();
    // The key supplies both the file's suggested name and its content, so an invalid one is
    // refused before a folder is even asked for.
    if (!isValidIndexNowKey(current)) {
        form_->host().showMessage("The key is not a valid IndexNow key: make one with New Key.");
        return;
    }
    FileChoice choice;
    choice.title = "Save Key File";
    choice.filter = "Key files|*.txt";
    choice.defaultExtension = "txt";
    choice.initialName = keyFileName(current);
    const std::optional<std::string> chosen = form_->host().chooseSaveFile(choice);
    if (!chosen)
        return;
    // Choosing /site/other.txt passes on only /site, so a file name changed in the dialog has no
    // effect. A failed write arrives as an exception and is shown as an error.
    try {
        // Engines look for the file under the key's own name, so only the folder is taken.
        const std::filesystem::path file =
            writeKeyFile(std::filesystem::path(*chosen).parent_path(), current);
        form_->host().showMessage("Key file saved as " + file.string() +
                                  ". Upload it to the root of each site you submit.");
    } catch (const std::exception& error) {
        form_->host().showError(error.what());
    }
}

void IndexNowGroup::abandonCheck() {
    if (!check_)
        return;
    // Set before the transport is told to stop, so that the waiting checkkeybtnClick finds it when
    // checkKeyFile returns and shows no message.
    stopped_ = true;
    check_->abandon();
}

void IndexNowGroup::checkkeybtnClick() {
    // A click during a check enters here while the first call is still waiting in checkKeyFile.
    // This inner call only asks for the stop; the first call does the tidying up.
    if (check_) {
        abandonCheck();
        return;
    }
    HttpTransport transport(form_->host());
    transport.setProxy(form_->settings().proxyServer, form_->proxyPortNumber());
    // Points to a local object, so it may be set only while this call lasts.
    check_ = &transport;
    // A flag left over from an earlier stopped check would silence the result of this one.
    stopped_ = false;
    checkkeybtn_->setText(QStringLiteral("Stop &Check"));
    // The destructor runs on every way out, exceptions included. As restore is declared after
    // transport, it is destroyed first, so check_ is cleared before the transport it points to is
    // gone.
    struct Restore {
        IndexNowGroup& group;
        ~Restore() {
            group.check_ = nullptr;
            group.checkkeybtn_->setText(checkCaption());
        }
    } restore{*this};
    // The key and its location are read once here; typing during the check does not change what is
    // compared.
    const KeyFileCheck check =
        checkKeyFile(transport, form_->siteRecord().url, {key(), keyLocation()});
    if (!stopped_)
        form_->host().showMessage(check.message + ".");
}

} // namespace torvane::ui
