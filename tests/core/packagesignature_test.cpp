#include "core/appdirs.h"
#include "core/packagesignature.h"
#include "core/settingkeys.h"
#include "core/settings.h"
#include "support/testfiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavrex;
using namespace tavrex::test;

namespace {

class PackageSignature : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        setProgramDir(m_dir.path());
        m_key = generateSigningKey();
        ASSERT_FALSE(m_key.isEmpty());
        m_package = m_dir.filePath("pkg.zip");
        writeFile(m_package, QByteArray(100000, 'x') + "end");
    }
    void TearDown() override { setProgramDir(QString()); }

    QTemporaryDir m_dir;
    QByteArray m_key;
    QString m_package;
};

} // namespace

TEST_F(PackageSignature, SignedPackageVerifiesOnlyUnchangedAndWithItsKey)
{
    const QByteArray publicKey = publicKeyOfSigningKey(m_key);
    ASSERT_EQ(QByteArray::fromBase64(publicKey).size(), 32);
    QString error;
    const QByteArray signature = signPackage(m_package, m_key, &error);
    ASSERT_FALSE(signature.isEmpty()) << error.toStdString();

    QString why;
    EXPECT_TRUE(verifyPackageSignature(m_package, signature, publicKey, &why)) << why.toStdString();

    // Another key.
    const QByteArray otherKey = publicKeyOfSigningKey(generateSigningKey());
    EXPECT_FALSE(verifyPackageSignature(m_package, signature, otherKey, &why));
    EXPECT_EQ(why, QStringLiteral("the signature does not match the package"));

    // One byte of the package changed.
    writeFile(m_package, QByteArray(100000, 'x') + "enD");
    EXPECT_FALSE(verifyPackageSignature(m_package, signature, publicKey, &why));

    // A signature that is not one, a key that is not one, a missing package.
    const struct {
        QByteArray signature;
        QByteArray key;
        QString package;
    } broken[] = {
        {"", publicKey, m_package},
        {"not base64 at all!", publicKey, m_package},
        {QByteArray(63, 'a').toBase64(), publicKey, m_package},
        {signature, "c2hvcnQ=", m_package},
        {signature, publicKey, m_dir.filePath("missing.zip")},
    };
    for (const auto &b : broken) {
        why.clear();
        EXPECT_FALSE(verifyPackageSignature(b.package, b.signature, b.key, &why));
        EXPECT_FALSE(why.isEmpty());
    }
}

TEST_F(PackageSignature, PublicKeyComesFromTheSettingWhenSet)
{
    EXPECT_EQ(updatePublicKey(), shippedUpdatePublicKey());
    EXPECT_EQ(QByteArray::fromBase64(shippedUpdatePublicKey()).size(), 32);
    const QByteArray mine = publicKeyOfSigningKey(m_key);
    writeKeyString(RegistryRoot::CurrentUser, QString(settingkeys::UpdateKeyPath), QString(settingkeys::UpdatePublicKey),
                   QString::fromLatin1(mine));
    EXPECT_EQ(updatePublicKey(), mine);
    EXPECT_TRUE(readFile(settingsFilePath()).contains("[update]"));
}

TEST(PackageSignatureKeys, NotAnEd25519Key)
{
    EXPECT_TRUE(publicKeyOfSigningKey("-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n").isEmpty());
    QString error;
    EXPECT_TRUE(signPackage(QStringLiteral("/nonexistent"), "garbage", &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}
