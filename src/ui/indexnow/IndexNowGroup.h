#pragma once

#include <QGroupBox>

#include <string>

class QLineEdit;
class QPushButton;

namespace torvane {
class HttpTransport;
}

namespace torvane::ui {

class TForm1;

// The Options tab's "IndexNow" group: the key and its file's location (the settings IndexNowKey
// and IndexNowKeyLocation), a new key, the key file to upload, and the check of the current
// site's key file.
class IndexNowGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit IndexNowGroup(TForm1* form, QWidget* parent = nullptr);

    std::string key() const;         // indexnowkey
    std::string keyLocation() const; // indexnowkeyloc
    void setKey(const std::string& key);
    void setKeyLocation(const std::string& location);

    void newkeybtnClick();   // New Key
    void savekeybtnClick();  // Save Key File...
    void checkkeybtnClick(); // Check Key File; while a check waits, the same button stops it

    bool checking() const { return check_ != nullptr; }
    // Ends a check under way at once, without a message (the window is closing).
    void abandonCheck();

private:
    TForm1* form_;
    QLineEdit* indexnowkey_;
    QLineEdit* indexnowkeyloc_;
    QPushButton* checkkeybtn_;
    HttpTransport* check_ = nullptr; // the check under way
    bool stopped_ = false;
};

} // namespace torvane::ui
