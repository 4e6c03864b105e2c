// tavrex-sign: the maker's side of signed update packages.
//
//   tavrex-sign keygen KEY.pem            new Ed25519 signing key (file mode 0600);
//                                         prints the public key for the program
//   tavrex-sign pubkey KEY.pem            prints the public key of a signing key
//   tavrex-sign sign KEY.pem PACKAGE.zip  writes PACKAGE.zip.sig beside the package
//   tavrex-sign verify PUBLICKEY PACKAGE.zip [SIGNATURE]
//                                         checks a package as the program does
//
// The program fetches the package's address + ".sig" and accepts the package
// only when it verifies with its public key (the shipped one, or the setting
// UpdatePublicKey of section [update] in TavrexUpdate.ini).
// Exit code 0 on success, 1 on failure, 2 for a usage error.
#include "core/packagesignature.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

using namespace tavrex;

namespace {

int usage()
{
    std::fputs("usage: tavrex-sign keygen KEY.pem | pubkey KEY.pem | sign KEY.pem PACKAGE"
               " | verify PUBLICKEY PACKAGE [SIGNATURE]\n",
               stderr);
    return 2;
}

int fail(const QString &message)
{
    std::fprintf(stderr, "tavrex-sign: %s\n", qPrintable(message));
    return 1;
}

bool readAll(const QString &path, QByteArray &out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    out = f.readAll();
    return true;
}

bool writeAll(const QString &path, const QByteArray &data, QFileDevice::Permissions permissions)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || !f.setPermissions(permissions))
        return false;
    return f.write(data) == data.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.first();

    if (command == QLatin1String("keygen") && args.size() == 2) {
        if (QFile::exists(args[1]))
            return fail(args[1] + QStringLiteral(" exists; a signing key is never overwritten"));
        const QByteArray pem = generateSigningKey();
        if (pem.isEmpty() || !writeAll(args[1], pem, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return fail(QStringLiteral("cannot write ") + args[1]);
        std::printf("%s\n", publicKeyOfSigningKey(pem).constData());
        return 0;
    }
    if (command == QLatin1String("pubkey") && args.size() == 2) {
        QByteArray pem;
        if (!readAll(args[1], pem))
            return fail(QStringLiteral("cannot read ") + args[1]);
        const QByteArray key = publicKeyOfSigningKey(pem);
        if (key.isEmpty())
            return fail(args[1] + QStringLiteral(" is not an Ed25519 private key"));
        std::printf("%s\n", key.constData());
        return 0;
    }
    if (command == QLatin1String("sign") && args.size() == 3) {
        QByteArray pem;
        if (!readAll(args[1], pem))
            return fail(QStringLiteral("cannot read ") + args[1]);
        QString error;
        const QByteArray signature = signPackage(args[2], pem, &error);
        if (signature.isEmpty())
            return fail(error);
        const QString out = args[2] + QStringLiteral(".sig");
        if (!writeAll(out, signature, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther))
            return fail(QStringLiteral("cannot write ") + out);
        std::printf("%s\n", qPrintable(out));
        return 0;
    }
    if (command == QLatin1String("verify") && (args.size() == 3 || args.size() == 4)) {
        QByteArray signature;
        const QString sigFile = args.size() == 4 ? args[3] : args[2] + QStringLiteral(".sig");
        if (!readAll(sigFile, signature))
            return fail(QStringLiteral("cannot read ") + sigFile);
        QString why;
        if (!verifyPackageSignature(args[2], signature, args[1].toLatin1(), &why))
            return fail(why);
        std::printf("good signature\n");
        return 0;
    }
    return usage();
}
