/*
 * Signs and verifies update packages with Ed25519 through OpenSSL. Signing and checking both build
 * the same message in packageSignedMessage, a fixed label followed by the file's SHA-512 digest,
 * so the two sides agree byte for byte. OpenSSL handles are held in unique_ptr with matching free
 * functions, so each early return releases them. Failures come back as false or an empty result,
 * with an optional reason written through setText. The key in force is the per-user setting when
 * it is not blank, otherwise the shipped key.
 */
#include "core/packagesignature.h"

#include "core/settingkeys.h"
#include "core/settings.h"

#include <QCryptographicHash>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace tavrex {

namespace {

// Raw byte sizes of an Ed25519 public key and signature; strictBase64 rejects any decoded length
// other than these.
constexpr int publicKeySize = 32;
constexpr int signatureSize = 64;

// Deleters that let unique_ptr hand each OpenSSL object back to its own free function.
struct PkeyFree {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};
struct BioFree {
    void operator()(BIO *b) const { BIO_free(b); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

// Writes only when the caller passed a pointer, so every reason or error output is optional.
void setText(QString *out, const QString &text)
{
    if (out)
        *out = text;
}

// Empty means failure: malformed Base64 or a decoded size other than expectedSize. Trimming first
// lets the line break that signPackage appends pass.
QByteArray strictBase64(const QByteArray &text, int expectedSize)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != expectedSize)
        return {};
    return decoded.decoded;
}

// Parses PEM from memory; an unreadable text or any key type other than Ed25519 gives a null key,
// which signPackage and publicKeyOfSigningKey both refuse.
Pkey readPrivateKey(const QByteArray &pem)
{
    Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    if (!bio)
        return {};
    Pkey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return {};
    return key;
}

} // namespace

QByteArray shippedUpdatePublicKey()
{
    // The maker's release key (public half). tools/signpackage prints the
    // public half of a signing key in this form.
    return QByteArrayLiteral("xO8+y0CGXS7J7/Aco4PZP6zkG9ZpQLL53MuOXDBYmdQ=");
}

QByteArray updatePublicKey()
{
    namespace k = settingkeys;
    // A setting that is blank after trimming falls back to the shipped key.
    const QString setting = readKeyString(RegistryRoot::CurrentUser, QString(k::UpdateKeyPath),
                                          QString(k::UpdatePublicKey), QString())
                                .trimmed();
    return setting.isEmpty() ? shippedUpdatePublicKey() : setting.toLatin1();
}

QByteArray packageSignedMessage(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setText(error, QStringLiteral("cannot read ") + path + QStringLiteral(": ") + file.errorString());
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha512);
    // The file is hashed as a stream through the device, so the whole package is never held in
    // memory; a read failure reports the same way as an open failure.
    if (!hash.addData(&file)) {
        setText(error, QStringLiteral("cannot read ") + path + QStringLiteral(": ") + file.errorString());
        return {};
    }
    // Any change to this label or digest makes every existing signature fail to verify.
    return QByteArrayLiteral("TAVREX-PACKAGE-SHA512\n") + hash.result();
}

bool verifyPackageSignature(const QString &path, const QByteArray &signatureText, const QByteArray &publicKeyBase64,
                            QString *why)
{
    // Key and signature are checked for form before the file is read, so malformed input fails
    // without hashing the package.
    const QByteArray rawKey = strictBase64(publicKeyBase64, publicKeySize);
    if (rawKey.isEmpty()) {
        setText(why, QStringLiteral("the public key is not a Base64 Ed25519 key"));
        return false;
    }
    const QByteArray signature = strictBase64(signatureText, signatureSize);
    if (signature.isEmpty()) {
        setText(why, QStringLiteral("the signature is not a Base64 Ed25519 signature"));
        return false;
    }
    const QByteArray message = packageSignedMessage(path, why);
    if (message.isEmpty())
        return false;
    // Ed25519 in OpenSSL takes a null digest and a one-shot verify, hence the null arguments and
    // the single EVP_DigestVerify call below.
    Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                         reinterpret_cast<const unsigned char *>(rawKey.constData()), size_t(rawKey.size())));
    MdCtx ctx(EVP_MD_CTX_new());
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        setText(why, QStringLiteral("the public key cannot be used"));
        return false;
    }
    // Only a return of 1 means a valid signature; 0 and negative error codes both count as a
    // mismatch.
    const int ok = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                                    size_t(signature.size()),
                                    reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()));
    if (ok != 1) {
        setText(why, QStringLiteral("the signature does not match the package"));
        return false;
    }
    return true;
}

QByteArray generateSigningKey()
{
    // The new key is written as unencrypted PKCS#8 PEM (no cipher, no passphrase).
    Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!key)
        return {};
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    // The data pointer points into the BIO's buffer; the QByteArray copies it before the BIO is
    // freed on return.
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(size));
}

QByteArray publicKeyOfSigningKey(const QByteArray &privateKeyPem)
{
    const Pkey key = readPrivateKey(privateKeyPem);
    if (!key)
        return {};
    unsigned char raw[publicKeySize];
    size_t size = sizeof raw;
    // Anything but exactly 32 raw bytes is rejected, matching what verifyPackageSignature accepts.
    if (EVP_PKEY_get_raw_public_key(key.get(), raw, &size) != 1 || size != sizeof raw)
        return {};
    return QByteArray(reinterpret_cast<const char *>(raw), int(size)).toBase64();
}

QByteArray signPackage(const QString &path, const QByteArray &privateKeyPem, QString *error)
{
    const Pkey key = readPrivateKey(privateKeyPem);
    if (!key) {
        setText(error, QStringLiteral("the key is not an Ed25519 private key in PEM form"));
        return {};
    }
    const QByteArray message = packageSignedMessage(path, error);
    if (message.isEmpty())
        return {};
    MdCtx ctx(EVP_MD_CTX_new());
    // Fixed 64-byte buffer; EVP_DigestSign sets size to the length actually written.
    unsigned char signature[signatureSize];
    size_t size = sizeof signature;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), signature, &size, reinterpret_cast<const unsigned char *>(message.constData()),
                          size_t(message.size()))
               != 1) {
        setText(error, QStringLiteral("signing failed"));
        return {};
    }
    // One Base64 line plus a line break, the form strictBase64 trims when verifying.
    return QByteArray(reinterpret_cast<const char *>(signature), int(size)).toBase64() + '\n';
}

} // namespace tavrex
