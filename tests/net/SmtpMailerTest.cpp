/*
 * Sends mails through SmtpMailer to a local test server and compares three records of a send: the
 * returned MailSendResult, the statuses the sink collected and the mails the server kept. The
 * server has to exist before the message is made, because its address goes into the message's
 * server field. While a send is under way the mailer calls back into the host, which is how one
 * test abandons a send midway. The last two tests open no connection: they check the text from
 * composeMessage and the endpoint from parseSmtpServer directly.
 */
#include "net/SmtpMailer.h"
#include "net/SmtpMessage.h"
#include "reports/EmailStatusRecorder.h"
#include "support/ScriptedHost.h"
#include "support/SmtpTestServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace torvane {
namespace {

using test::RecordingSink;
using test::ScriptedHost;
using test::SmtpTestServer;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Tests change single fields of this message and compare the received body with a fresh copy, so
// sampleMessage("") serves where just the body is wanted. No user or password is set, which is why
// the server must see an empty login.
MailMessage sampleMessage(const std::string& server) {
    MailMessage message;
    message.server = server;
    message.fromName = "Torvane by Quillon";
    message.fromAddress = "reports@example.com";
    message.to = "owner@example.org";
    message.subject = "Torvane Report";
    // A lone "." would end the SMTP data phase if it went out unstuffed, and ".hidden" and "..two"
    // would lose a dot on the way. \xE9 and \xE8 are single windows-1252 bytes, so the body is not
    // plain ASCII.
    message.body = {"First line", "", ".", ".hidden", "..two", "caf\xE9 cr\xE8me", "last line"};
    return message;
}

// Undoes quoted-printable: soft line breaks and =XX escapes.
std::string decodeQuotedPrintable(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        // A trailing "=" joins the line to the next one, so {"ab=", "c"} decodes to "abc\n". The
        // empty() test comes first because back() on an empty string is undefined.
        const bool soft = !line.empty() && line.back() == '=';
        const std::string text = soft ? line.substr(0, line.size() - 1) : line;
        for (size_t i = 0; i < text.size(); ++i) {
            // Both digits must be present: in "=E9" i is 0 and 0 + 2 < 3 holds. An "=" with fewer
            // than two characters after it is copied as it stands.
            if (text[i] == '=' && i + 2 < text.size()) {
                // "=E9" becomes the number 233 and then the byte \xE9. When stoi finds no hex
                // number it throws, which fails the test.
                out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
                // Steps over the two digits but one short of the next character, since the loop's
                // own ++i does the rest.
                i += 2;
            } else {
                out += text[i];
            }
        }
        if (!soft)
            out += "\n";
    }
    return out;
}

TEST(SmtpMailer, DeliversOnePlainTextMessageWithTheExactLines) {
    SmtpTestServer server;
    ScriptedHost host;
    RecordingSink sink;
    SmtpMailer mailer(host);

    const MailSendResult result = mailer.send(sampleMessage(server.address()), sink);

    // ASSERT rather than EXPECT, so a failed send stops here with the mailer's error text and
    // mails[0] is not read from an empty vector.
    ASSERT_TRUE(result.sent) << result.error;
    EXPECT_TRUE(result.error.empty());
    const auto mails = server.messages();
    ASSERT_EQ(mails.size(), 1u);
    const auto& mail = mails[0];
    EXPECT_EQ(mail.sender, "reports@example.com");
    EXPECT_FALSE(mail.overTls);
    EXPECT_EQ(mail.login, "");
    EXPECT_THAT(mail.recipients, ElementsAre("owner@example.org"));
    EXPECT_EQ(mail.header("From"), "\"Torvane by Quillon\" <reports@example.com>");
    EXPECT_EQ(mail.header("To"), "owner@example.org");
    EXPECT_EQ(mail.header("Subject"), "Torvane Report");
    EXPECT_EQ(mail.header("MIME-Version"), "1.0");
    EXPECT_EQ(mail.header("Content-Type"), "text/plain; charset=windows-1252");
    // These short lines can go as raw 8-bit bytes. A body with an overlong line is expected to
    // switch to quoted-printable instead.
    EXPECT_EQ(mail.header("Content-Transfer-Encoding"), "8bit");
    EXPECT_THAT(mail.header("Message-ID"), ::testing::MatchesRegex("<[0-9a-f.]+@example\\.com>"));
    EXPECT_THAT(mail.header("Date"),
                ::testing::MatchesRegex("[A-Z][a-z]{2}, [0-9]{1,2} [A-Z][a-z]{2} [0-9]{4} "
                                        "[0-9]{2}:[0-9]{2}:[0-9]{2} [-+][0-9]{4}"));
    // Lines starting with a dot come through: libcurl stuffs them and the server unstuffs them.
    EXPECT_EQ(mail.bodyLines(), sampleMessage("").body);
    // Walks the raw bytes, since a comparison by lines might not tell a bare LF from CRLF. The i >
    // 0 test keeps a leading LF from reading before the start, and ASSERT stops at the first
    // offence.
    for (size_t i = 0; i < mail.data.size(); ++i) {
        if (mail.data[i] == '\n') {
            ASSERT_TRUE(i > 0 && mail.data[i - 1] == '\r') << "bare LF at " << i;
        }
    }

    // ElementsAre fixes the order as well as the content, so an added, missing or repeated status
    // text fails here.
    EXPECT_THAT(sink.texts(), ElementsAre("Opening Connection", "Preparing Message", "Sending Mail",
                                          "Mail Sent", "Closing Connection", "Connection Closed"));
    EXPECT_EQ(sink.statuses.front().progress, 20);
    EXPECT_EQ(sink.statuses.back().progress, 100);
    // Starts at -1 so that a send reporting no Progress event at all fails the check for 100
    // below.
    int lastPercent = -1;
    for (const MailStatus& status : sink.statuses)
        if (status.event == MailEvent::Progress)
            lastPercent = status.progress;
    EXPECT_EQ(lastPercent, 100);
    // Shows that the host's event processing gets a turn during the send, which the abandon test
    // depends on.
    EXPECT_GT(host.processEventsCalls, 0);
}

// The refusal has its own flag and its own closing status. "Address Rejected" replaces the general
// "Error Sending Mail", and the error text carries both the server's 550 and the refused address.
TEST(SmtpMailer, ARefusedRecipientIsAddressRejectedAndNothingIsSent) {
    SmtpTestServer server(SmtpTestServer::Mode::RefuseRecipient);
    ScriptedHost host;
    RecordingSink sink;
    SmtpMailer mailer(host);

    const MailSendResult result = mailer.send(sampleMessage(server.address()), sink);

    EXPECT_FALSE(result.sent);
    EXPECT_TRUE(result.addressRejected);
    EXPECT_THAT(result.error, HasSubstr("550"));
    EXPECT_THAT(result.error, HasSubstr("owner@example.org"));
    EXPECT_EQ(sink.texts().back(), "Address Rejected");
    EXPECT_FALSE(sink.saw("Mail Sent"));
    EXPECT_FALSE(sink.saw("Error Sending Mail"));
    EXPECT_TRUE(server.messages().empty());
}

// The connection never opens, so the statuses go from "Opening Connection" straight to the error,
// without "Preparing Message" or any closing text.
TEST(SmtpMailer, AClosedPortIsAnErrorSendingMail) {
    ScriptedHost host;
    RecordingSink sink;
    SmtpMailer mailer(host);

    const MailSendResult result = mailer.send(
        sampleMessage("127.0.0.1:" + std::to_string(SmtpTestServer::closedPort())), sink);

    EXPECT_FALSE(result.sent);
    EXPECT_FALSE(result.addressRejected);
    EXPECT_FALSE(result.error.empty());
    EXPECT_THAT(sink.texts(), ElementsAre("Opening Connection", "Error Sending Mail"));
}

// "smtp" is a service name, and the port has to be a number. The error repeats the whole setting
// so the user can see which value was refused.
TEST(SmtpMailer, AServerSettingThatIsNoHostIsAnErrorSendingMail) {
    ScriptedHost host;
    RecordingSink sink;
    SmtpMailer mailer(host);

    const MailSendResult result = mailer.send(sampleMessage("mail.example.com:smtp"), sink);

    EXPECT_FALSE(result.sent);
    EXPECT_THAT(result.error, HasSubstr("mail.example.com:smtp"));
    EXPECT_EQ(sink.texts().back(), "Error Sending Mail");
}

TEST(SmtpMailer, AWaitingSendIsAbandonedAtOnce) {
    // A server that takes the connection and never greets.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed sin_port lets bind pick a free port, and getsockname below reads back which one
    // it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // accept is never called, yet the client still connects, because the kernel completes
    // connections into the listen backlog. The client is then left waiting for a greeting.
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    ScriptedHost host;
    RecordingSink sink;
    SmtpMailer mailer(host);
    // Runs inside send(), which is why sending() must be true here. The lambda holds mailer and
    // host by reference, so both have to outlive the send.
    host.onProcessEvents = [&] {
        EXPECT_TRUE(mailer.sending());
        if (host.processEventsCalls == 5)
            mailer.abandon(); // as a Close or Cancel handler would
    };
    const auto start = std::chrono::steady_clock::now();
    const MailSendResult result =
        mailer.send(sampleMessage("127.0.0.1:" + std::to_string(ntohs(address.sin_port))), sink);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ::close(listener);

    EXPECT_TRUE(result.abandoned);
    EXPECT_FALSE(result.sent);
    EXPECT_FALSE(mailer.sending());
    // The fifth call abandons, and a total of exactly 5 shows that the mailer did not go round its
    // wait loop again.
    EXPECT_EQ(host.processEventsCalls, 5);
    // The server stays silent, so a quick return can come from abandon() alone and not from any
    // answer.
    EXPECT_LT(elapsed, std::chrono::seconds(3));
    EXPECT_EQ(sink.texts().back(), "Error Sending Mail");
}

// A line break in any field the user types must not start a header or an SMTP command.
struct InjectionCase {
    const char* name;
    bool arrives; // header text is kept on one line; a broken address is refused by the server
    // A plain function pointer is enough because the lambdas capture nothing. The message is built
    // late since the server's address is known only once the test has started it.
    MailMessage (*make)(const std::string& server);
};

const InjectionCase kInjections[] = {
    {"subject", true,
     [](const std::string& server) {
         MailMessage m = sampleMessage(server);
         // The blank line after Bcc would end the header block, turning "forged body" into the
         // start of the body if the breaks were kept.
         m.subject = "Report\r\nBcc: victim@example.net\r\n\r\nforged body";
         return m;
     }},
    {"sender name", true,
     [](const std::string& server) {
         MailMessage m = sampleMessage(server);
         // A bare LF without CR, so that handling CRLF pairs alone is not enough.
         m.fromName = "Torvane\nBcc: victim@example.net";
         return m;
     }},
    {"sender address", false,
     [](const std::string& server) {
         MailMessage m = sampleMessage(server);
         // The ">" closes the address early, and the text ends without one because the client's
         // own closing ">" would complete the second command. The recipient case is built the same
         // way.
         m.fromAddress = "reports@example.com>\r\nRCPT TO:<victim@example.net";
         return m;
     }},
    {"recipient", false,
     [](const std::string& server) {
         MailMessage m = sampleMessage(server);
         m.to = "owner@example.org>\r\nRCPT TO:<victim@example.net";
         return m;
     }},
};

TEST(SmtpMailer, LineBreaksInFieldsStartNoHeaderAndNoCommand) {
    for (const InjectionCase& injection : kInjections) {
        SCOPED_TRACE(injection.name);
        SmtpTestServer server;
        ScriptedHost host;
        RecordingSink sink;
        SmtpMailer mailer(host);

        const MailSendResult result = mailer.send(injection.make(server.address()), sink);

        EXPECT_EQ(result.sent, injection.arrives) << result.error;
        // For the refused cases this is the decisive check: the server keeps no mail, so the loop
        // below has nothing to go through.
        EXPECT_EQ(server.messages().size(), injection.arrives ? 1u : 0u);
        for (const auto& mail : server.messages()) {
            EXPECT_THAT(mail.recipients,
                        ::testing::Not(::testing::Contains(HasSubstr("victim@example.net"))));
            for (const char* name : {"Subject", "From", "To"})
                EXPECT_EQ(mail.headers(name).size(), 1u) << name;
            EXPECT_TRUE(mail.headers("Bcc").empty());
            // An unchanged body shows that the subject's blank line did not end the headers early.
            EXPECT_EQ(mail.bodyLines(), sampleMessage("").body);
        }
    }
}

TEST(SmtpMailer, ASubjectHoldingALineBreakArrivesAsOneSubjectHeader) {
    SmtpTestServer server;
    ScriptedHost host;
    RecordingSink sink;
    SmtpMailer mailer(host);
    MailMessage message = sampleMessage(server.address());
    // Each run of break characters becomes one space, however long it is: "\r\n" and "\n\n" both
    // turn into a single one.
    message.subject = "Weekly\r\nreport\n\nfor you";

    ASSERT_TRUE(mailer.send(message, sink).sent);

    const auto mails = server.messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_THAT(mails[0].headers("Subject"), ElementsAre("Weekly report for you"));
    // The full list in order, so a header added, dropped or moved in composeMessage has to be
    // changed here too.
    EXPECT_THAT(mails[0].headerNames(),
                ElementsAre("Date", "From", "To", "Subject", "Message-ID", "MIME-Version",
                            "Content-Type", "Content-Transfer-Encoding"));
}

TEST(SmtpMailer, SubjectSenderAndNameAreCutAt255) {
    SmtpTestServer server;
    ScriptedHost host;
    RecordingSink sink;
    SmtpMailer mailer(host);
    MailMessage message = sampleMessage(server.address());
    message.subject = std::string(300, 's');
    message.fromName = std::string(300, 'n');
    // 240 letters plus the 12 of "@example.com" stay under the limit of 255, while the subject and
    // name at 300 are cut.
    message.fromAddress = std::string(240, 'a') + "@example.com"; // 252 bytes: kept whole

    ASSERT_TRUE(mailer.send(message, sink).sent);

    const auto mails = server.messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].header("Subject"), std::string(255, 's'));
    EXPECT_EQ(mails[0].header("From"),
              "\"" + std::string(255, 'n') + "\" <" + message.fromAddress + ">");
    EXPECT_EQ(mails[0].sender, message.fromAddress);
}

TEST(SmtpMailer, ALineTooLongForSmtpGoesQuotedPrintable) {
    SmtpTestServer server;
    ScriptedHost host;
    RecordingSink sink;
    SmtpMailer mailer(host);
    MailMessage message = sampleMessage(server.address());
    // Beyond its length, which passes SMTP's limit of 998 characters a line, this holds what
    // quoted-printable has to protect: a literal "=", an 8-bit byte and a space at the end.
    const std::string longLine = "Description          : " + std::string(1500, 'w') + " =end\xE9 ";
    message.body = {"Top", longLine, ".dot", ""};

    const MailSendResult result = mailer.send(message, sink);

    ASSERT_TRUE(result.sent) << result.error;
    const auto mails = server.messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].header("Content-Transfer-Encoding"), "quoted-printable");
    for (const std::string& line : mails[0].bodyLines())
        EXPECT_LE(line.size(), 76u);
    // Decoding puts "\n" after every hard line, so the final empty body line shows up as the
    // second "\n" at the end.
    EXPECT_EQ(decodeQuotedPrintable(mails[0].bodyLines()), "Top\n" + longLine + "\n.dot\n\n");
}

TEST(SmtpMessage, EightBitHeaderTextGoesAsEncodedWords) {
    MailMessage message = sampleMessage("mail.example.com");
    // Inside an encoded word a space becomes "_" and a quote "=22", so the name needs no
    // surrounding quotes.
    message.fromName = "Ren\xE9 \"Q\"";
    message.subject = "Caf\xE9 report";
    const std::string text = composeMessage(message, std::chrono::system_clock::now(), "<id@x>");

    EXPECT_THAT(text, HasSubstr("\r\nFrom: =?windows-1252?Q?Ren=E9_=22Q=22?= "
                                "<reports@example.com>\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nSubject: =?windows-1252?Q?Caf=E9_report?=\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\ncaf\xE9 cr\xE8me\r\n")); // the body stays 8-bit

    // A long 8-bit subject is folded into several words of at most 75 characters.
    message.subject = std::string(200, '\xE9');
    const std::string folded = composeMessage(message, std::chrono::system_clock::now(), "<id@x>");
    const size_t start = folded.find("Subject: ");
    // Relies on Message-ID being the header right after Subject. The 9 in the next line is the
    // length of "Subject: ".
    const size_t end = folded.find("\r\nMessage-ID:");
    std::string subject = folded.substr(start + 9, end - start - 9);
    size_t words = 0;
    for (size_t pos = 0; pos < subject.size();) {
        size_t next = subject.find("\r\n ", pos);
        // For the last word next is npos, which substr takes as "up to the end".
        const std::string word = subject.substr(pos, next == std::string::npos ? next : next - pos);
        EXPECT_LE(word.size(), 75u);
        EXPECT_EQ(word.rfind("=?windows-1252?Q?", 0), 0u);
        ++words;
        // The 3 skips the CR, the LF and the space that mark a folded line.
        pos = next == std::string::npos ? subject.size() : next + 3;
    }
    EXPECT_GT(words, 1u);
}

TEST(SmtpMessage, ServerSettingGivesHostAndPort) {
    struct Case {
        const char* setting;
        const char* host; // nullptr: unusable
        int port;
    };
    // A missing port gives 25, and outer spaces are dropped. A bare "::1" comes back in brackets,
    // since its colons would otherwise read as a port separator. Port 0 and 65536 lie just outside
    // the valid range, and an empty port after the colon is refused rather than defaulted.
    const Case cases[] = {
        {"mail.example.com", "mail.example.com", 25},
        {"mail.example.com:587", "mail.example.com", 587},
        {"  mail.example.com  ", "mail.example.com", 25},
        {"127.0.0.1:2525", "127.0.0.1", 2525},
        {"[::1]:2525", "[::1]", 2525},
        {"[::1]", "[::1]", 25},
        {"::1", "[::1]", 25},
        {"", nullptr, 0},
        {"   ", nullptr, 0},
        {"mail.example.com:", nullptr, 0},
        {"mail.example.com:smtp", nullptr, 0},
        {"mail.example.com:0", nullptr, 0},
        {"mail.example.com:65536", nullptr, 0},
        {":25", nullptr, 0},
        {"[::1", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const auto endpoint = parseSmtpServer(c.setting);
        if (!c.host) {
            EXPECT_FALSE(endpoint.has_value());
            continue;
        }
        ASSERT_TRUE(endpoint.has_value());
        EXPECT_EQ(endpoint->host, c.host);
        EXPECT_EQ(endpoint->port, c.port);
    }
}

} // namespace
} // namespace torvane
