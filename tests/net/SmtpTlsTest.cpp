// Mail submission as today's providers take it: STARTTLS or TLS, a checked certificate, a login.
// The peer is aiosmtpd with a certificate from an authority the test makes.

#include "net/SmtpMailer.h"
#include "net/SmtpMessage.h"
#include "reports/EmailStatusRecorder.h"
#include "support/ScriptedHost.h"
#include "support/SmtpTestServer.h"
#include "support/TestCertificates.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace torvane {
namespace {

using test::RecordingSink;
using test::ScriptedHost;
using test::SmtpTestServer;
using test::TestCertificates;
using ::testing::HasSubstr;
using ::testing::Not;

// Server and client share these values, so the login matches unless a test passes another
// password.
constexpr const char* kUser = "owner@example.com";
constexpr const char* kPassword = "s3cret-Pa55";

SmtpTestServer::Options loginServer(SmtpTestServer::Security security) {
    SmtpTestServer::Options options;
    options.security = security;
    options.user = kUser;
    options.password = kPassword;
    return options;
}

// The password is the one credential a caller can replace, which lets a test fail the login while
// all else stays valid. The server's own mode and the client's security are separate, so a test
// can set them at odds.
MailMessage message(const SmtpTestServer& server, SmtpSecurity security,
                    const std::string& password = kPassword) {
    MailMessage m;
    m.server = server.address();
    m.security = security;
    m.user = kUser;
    m.password = password;
    m.fromName = "Torvane by Quillon";
    m.fromAddress = "reports@example.com";
    m.to = "owner@example.org";
    m.subject = "Torvane Report";
    m.body = {"Site Submission Report", "caf\xE9"};
    return m;
}

// Every text a send hands out: what the user or a log could ever see.
std::string everythingSaid(const MailSendResult& result, const RecordingSink& sink,
                           const ScriptedHost& host) {
    // Joins the error, the statuses and both host lists into one string, so a single search shows
    // whether a password leaked into any of them. A new output channel has to be added here or
    // those searches will miss it.
    std::string said = result.error;
    for (const MailStatus& status : sink.statuses)
        said += "\n" + status.text;
    for (const std::string& text : host.messages)
        said += "\n" + text;
    for (const std::string& text : host.errors)
        said += "\n" + text;
    return said;
}

// Pairs the way the server offers TLS with the way the client asks for it. The name becomes part
// of the test's name, so it must be unique and made of characters gtest accepts.
struct DeliveryCase {
    const char* name;
    SmtpTestServer::Security server;
    SmtpSecurity client;
};

class SmtpTlsDelivery : public ::testing::TestWithParam<DeliveryCase> {};

TEST_P(SmtpTlsDelivery, TheRightLoginSendsTheMailEncrypted) {
    SmtpTestServer server(loginServer(GetParam().server));
    ScriptedHost host;
    RecordingSink sink;
    SmtpMailer mailer(host);
    // Without this the mailer would check against the system's authorities and refuse the test
    // certificate, as a later test expects.
    mailer.setCertificateAuthorities(TestCertificates::get().authority().string());

    const MailSendResult result = mailer.send(message(server, GetParam().client), sink);

    ASSERT_TRUE(result.sent) << result.error;
    const auto mails = server.messages();
    ASSERT_EQ(mails.size(), 1u);
    // The server's own view of the connection, which a successful result alone would not prove.
    EXPECT_TRUE(mails[0].overTls);
    EXPECT_EQ(mails[0].login, kUser);
    EXPECT_EQ(mails[0].bodyLines(),
              (std::vector<std::string>{"Site Submission Report", "caf\xE9"}));
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"Opening Connection", "Preparing Message", "Sending Mail",
                                        "Mail Sent", "Closing Connection", "Connection Closed"}));
    EXPECT_THAT(everythingSaid(result, sink, host), Not(HasSubstr(kPassword)));
}

// The first argument is left empty, so the names get no prefix and end in "/StartTls" and "/Tls".
INSTANTIATE_TEST_SUITE_P(
    , SmtpTlsDelivery,
    ::testing::Values(DeliveryCase{"StartTls", SmtpTestServer::Security::StartTls,
                                   SmtpSecurity::StartTls},
                      DeliveryCase{"Tls", SmtpTestServer::Security::Tls, SmtpSecurity::Tls}),
    [](const auto& info) { return std::string(info.param.name); });

// The TLS part succeeds here, so the refusal can come only from the login.
TEST(SmtpTls, AWrongLoginIsRefusedWithTheServersAnswerAndNoMessageGoesOut) {
    SmtpTestServer server(loginServer(SmtpTestServer::Security::StartTls));
    ScriptedHost host;
    RecordingSink sink;
    SmtpMailer mailer(host);
    mailer.setCertificateAuthorities(TestCertificates::get().authority().string());

    const MailSendResult result =
        mailer.send(message(server, SmtpSecurity::StartTls, "wrong-Pa55"), sink);

    EXPECT_FALSE(result.sent);
    EXPECT_FALSE(result.addressRejected);
    EXPECT_THAT(result.error,
                HasSubstr("The server at 127.0.0.1 refused the login of " + std::string(kUser)));
    EXPECT_THAT(result.error, HasSubstr("535")); // the server's own answer
    EXPECT_EQ(sink.texts().back(), "Error Sending Mail");
    // At least one rather than exactly one, because a client may try more than one login
    // mechanism.
    EXPECT_GE(server.loginAttempts(), 1);
    // Counts MAIL commands, which come before any message data, so the send stopped at the login
    // and not just short of delivery.
    EXPECT_EQ(server.mailCommands(), 0);
    EXPECT_TRUE(server.messages().empty());
    // Looks for the password that was really sent, not for kPassword.
    EXPECT_THAT(everythingSaid(result, sink, host), Not(HasSubstr("wrong-Pa55")));
}

TEST(SmtpTls, AServerWithoutStartTlsIsRefusedBeforeAnyLoginOrMessage) {
    // It offers AUTH in the clear: a client that went on without TLS would give the password away.
    SmtpTestServer server(loginServer(SmtpTestServer::Security::Plain));
    ScriptedHost host;
    RecordingSink sink;
    SmtpMailer mailer(host);
    mailer.setCertificateAuthorities(TestCertificates::get().authority().string());

    const MailSendResult result = mailer.send(message(server, SmtpSecurity::StartTls), sink);

    EXPECT_FALSE(result.sent);
    // Compared in full, so the wording is fixed. The client must stop on the missing offer instead
    // of carrying on unencrypted.
    EXPECT_EQ(result.error, "the server at 127.0.0.1 does not offer STARTTLS");
    EXPECT_EQ(sink.texts().back(), "Error Sending Mail");
    // Zero attempts is the point: an error reported after the login would come too late to protect
    // the password.
    EXPECT_EQ(server.loginAttempts(), 0);
    EXPECT_EQ(server.mailCommands(), 0);
    EXPECT_TRUE(server.messages().empty());
}

TEST(SmtpTls, ACertificateFromAnUnknownAuthorityIsRefusedBeforeTheLogin) {
    // Both modes are tried because the handshake comes at different moments: after the greeting
    // and the STARTTLS command in one, straight after connecting in the other.
    for (const auto& [security, client] :
         {std::pair{SmtpTestServer::Security::StartTls, SmtpSecurity::StartTls},
          std::pair{SmtpTestServer::Security::Tls, SmtpSecurity::Tls}}) {
        SmtpTestServer server(loginServer(security));
        ScriptedHost host;
        RecordingSink sink;
        SmtpMailer mailer(host); // the system's authorities, which never signed the test's

        const MailSendResult result = mailer.send(message(server, client), sink);

        EXPECT_FALSE(result.sent);
        EXPECT_THAT(result.error,
                    HasSubstr("The certificate of the server at 127.0.0.1 cannot be trusted"));
        // The certificate has to be checked before the login, since a password sent to an
        // unverified server is already given away.
        EXPECT_EQ(server.loginAttempts(), 0);
        EXPECT_TRUE(server.messages().empty());
    }
}

TEST(SmtpTls, ALoginIsNeverSentOverAPlainConnection) {
    SmtpTestServer server(loginServer(SmtpTestServer::Security::Plain));
    ScriptedHost host;
    RecordingSink sink;
    SmtpMailer mailer(host);

    // The message has a user and password but asks for no encryption. The mailer refuses this
    // combination and names the setting to change, though the server would accept the login in the
    // clear.
    const MailSendResult result = mailer.send(message(server, SmtpSecurity::None), sink);

    EXPECT_FALSE(result.sent);
    EXPECT_THAT(result.error, HasSubstr("needs SmtpSecurity starttls or tls"));
    EXPECT_EQ(server.loginAttempts(), 0);
    EXPECT_EQ(server.mailCommands(), 0);
}

TEST(SmtpTls, TheSecuritySettingAndThePortItImplies) {
    // An empty setting means the same as "none", and case does not matter. "ssl" is no synonym for
    // "tls", and the trailing space in "starttls " is not trimmed, unlike the spaces around a
    // server setting.
    const struct {
        const char* setting;
        std::optional<SmtpSecurity> security;
        int port; // of "mail.example.com" without a port
    } cases[] = {
        {"", SmtpSecurity::None, 25},
        {"none", SmtpSecurity::None, 25},
        {"starttls", SmtpSecurity::StartTls, 587},
        {"STARTTLS", SmtpSecurity::StartTls, 587},
        {"tls", SmtpSecurity::Tls, 465},
        {"ssl", std::nullopt, 0},
        {"starttls ", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        const auto security = parseSmtpSecurity(c.setting);
        EXPECT_EQ(security, c.security);
        // A refused setting holds no value, so going on would dereference an empty optional.
        if (!security)
            continue;
        // The second argument is just a fallback for a server written without a port, so "tls"
        // leads to 465 here while 2525 stands below.
        EXPECT_EQ(parseSmtpServer("mail.example.com", defaultSmtpPort(*security))->port, c.port);
        // A port written in the setting wins.
        EXPECT_EQ(parseSmtpServer("mail.example.com:2525", defaultSmtpPort(*security))->port, 2525);
    }
}

} // namespace
} // namespace torvane
