// HTTPS to a Radicale whose certificate comes from a test CA made at start: trusted only
// through the CA file or a pinned fingerprint.
#include <gtest/gtest.h>

#include "sync/caldavclient_fixture.h"

namespace {

using CalDavTls = CalDavTlsTest;

TEST_F(CalDavTls, CertificateIsTrustedOnlyThroughTheCaFileOrItsPin) {
    QList<QSslCertificate> ca;
    QString why;
    ASSERT_TRUE(LoadCaFile(server().caFile(), &ca, &why)) << why.toStdString();
    const QByteArray pin = server().certificateSha256();
    // A SHA-256 is 32 bytes, hence 64 hex digits; stopping here on any other size keeps the
    // indexing and pairing below within the pin.
    ASSERT_EQ(pin.size(), 64);
    QByteArray otherPin = pin;
    // Swaps one hex digit for another, so this pin differs in value but not in form.
    otherPin[0] = otherPin[0] == 'a' ? 'b' : 'a';
    // A pin as a dialog shows it, upper case with colons, is the same pin.
    QByteArray shownPin;
    // Joins pairs of digits with colons: "ab12..." becomes "AB:12...", 95 characters for 64
    // digits, with no colon before the first pair.
    for (int i = 0; i < pin.size(); i += 2) {
        shownPin += (i ? ":" : "") + pin.mid(i, 2).toUpper();
    }

    struct Case {
        const char* name;
        QList<QSslCertificate> ca;
        QList<QByteArray> pins;
        bool accepted;
    };
    // Each accepted case supplies just one means of trust, so neither can cover for the other.
    const Case cases[] = {
        {"SystemCertificatesOnly", {}, {}, false}, {"CaFile", ca, {}, true},
        {"PinnedFingerprint", {}, {pin}, true},    {"PinnedAsShown", {}, {shownPin}, true},
        {"AnotherPin", {}, {otherPin}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DavSettings settings = SettingsFor(server());
        settings.caCertificates = c.ca;
        settings.pinnedSha256 = c.pins;
        DavTestClient dav(settings);
        const DavTestClient::Discovered found = dav.discover(server().rootUrl());
        if (c.accepted) {
            EXPECT_TRUE(found.error.ok()) << found.error;
            // On this server the principal's URL is also the calendar home set, which discovery
            // must reach from the root.
            EXPECT_EQ(found.homeSet, server().principalUrl());
        } else {
            EXPECT_EQ(found.error.kind, DavError::CertificateRefused) << found.error;
            // What a dialog offers to trust is this very certificate.
            EXPECT_EQ(found.error.certificateSha256, pin);
        }
    }
}

TEST_F(CalDavTls, WrongPasswordOverHttpsIsLoginRefused) {
    DavSettings settings = SettingsFor(server());
    // The pin lets the TLS handshake through, so the refusal below comes from the password.
    settings.pinnedSha256 = {server().certificateSha256()};
    settings.password = QStringLiteral("wrong");
    DavTestClient dav(settings);
    EXPECT_EQ(dav.discover(server().principalUrl()).error.kind, DavError::LoginRefused);
}

TEST(CaFile, WithoutCertificatesIsRefusedWithTheReason) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notPem = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(notPem);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("not a certificate\n"), 18);
    // Closing flushes QFile's buffer, so LoadCaFile finds the text on disk and not an empty file.
    file.close();

    // One path opens but holds no certificate, the other does not exist; both must give a reason
    // and leave the list empty.
    for (const QString& path : {notPem, dir.filePath(QStringLiteral("missing.pem"))}) {
        QList<QSslCertificate> certificates;
        QString why;
        EXPECT_FALSE(LoadCaFile(path, &certificates, &why)) << path.toStdString();
        EXPECT_FALSE(why.isEmpty());
        EXPECT_TRUE(certificates.isEmpty());
    }
}

}  // namespace
