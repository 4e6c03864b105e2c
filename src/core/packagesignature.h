#pragma once
// Detached Ed25519 signatures of update packages. The maker signs a package
// with its private key (tools/signpackage); the program accepts a package
// only when its signature verifies with the maker's public key, which ships
// with the program and may be replaced by the setting "UpdatePublicKey" of
// section [update].
//
// What is signed: the text "TAVREX-PACKAGE-SHA512\n" followed by the 64-byte
// SHA-512 digest of the package file, so a large package is hashed as a
// stream. A signature file holds the 64-byte signature in Base64 on one line.
// A public key is its 32 raw bytes in Base64. Nothing here throws.
#include <QByteArray>
#include <QString>

namespace tavrex {

// Base64 of the maker's public key as shipped with the program.
QByteArray shippedUpdatePublicKey();
// The key in force: the setting when it is not empty, else the shipped key.
QByteArray updatePublicKey();

// The signed message of a file; empty with `error` set when it cannot be read.
QByteArray packageSignedMessage(const QString &path, QString *error = nullptr);

// True when `signatureText` (Base64, surrounding blanks ignored) is a valid
// signature of the file for the Base64 public key. `why` says what failed.
bool verifyPackageSignature(const QString &path, const QByteArray &signatureText, const QByteArray &publicKeyBase64,
                            QString *why = nullptr);

// The maker's side. A private key is a PKCS#8 PEM text (as "openssl genpkey
// -algorithm ed25519" writes it).
QByteArray generateSigningKey();
// Base64 of the public half; empty when the PEM is not an Ed25519 key.
QByteArray publicKeyOfSigningKey(const QByteArray &privateKeyPem);
// The signature file text (Base64 and a line break); empty with `error` set on failure.
QByteArray signPackage(const QString &path, const QByteArray &privateKeyPem, QString *error = nullptr);

} // namespace tavrex
