// The registry replacement's file through the store: keys, values and
// subkeys read from it, and a value written and read back. The first line of
// the input is key path TAB value name TAB value, the rest the file.
#include "core/registrystore.h"
#include "fuzz/fuzzinput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tavrex;
    // The store lives in the configuration folder of this process.
    static QTemporaryDir config;
    static const bool placed = qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    TAVREX_FUZZ_CHECK(placed && config.isValid());

    const QByteArray bytes = fuzz::bytes(data, size);
    const qsizetype nl = bytes.indexOf('\n');
    const QString head = nl < 0 ? QString() : QString::fromUtf8(bytes.left(nl));
    const QByteArray file = nl < 0 ? bytes : bytes.mid(nl + 1);
    const QString store = registry::storeFile();
    TAVREX_FUZZ_CHECK(store.startsWith(config.path()));
    QDir().mkpath(QFileInfo(store).path());
    {
        QFile f(store);
        TAVREX_FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        TAVREX_FUZZ_CHECK(f.write(file) == file.size());
    }

    const QString key = head.section(QLatin1Char('\t'), 0, 0);
    const QString name = head.section(QLatin1Char('\t'), 1, 1);
    const QString value = head.section(QLatin1Char('\t'), 2);
    // The key as the store names it: blanks, control characters and
    // backslashes at its end do not count, so a subkey's path is made from
    // what is left.
    QString named = key;
    while (!named.isEmpty() && (named.back().unicode() <= 0x20 || named.back() == QLatin1Char('\\')))
        named.chop(1);
    for (const RegistryRoot root : {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine}) {
        const bool exists = registry::keyExists(root, key);
        const auto values = registry::values(root, key);
        const auto subkeys = registry::subkeys(root, key);
        // A key is there with its values and subkeys, or not at all.
        TAVREX_FUZZ_CHECK(values.has_value() == exists);
        TAVREX_FUZZ_CHECK(subkeys.has_value() == exists);
        if (values)
            for (const auto &[n, v] : *values)
                TAVREX_FUZZ_CHECK(registry::readValue(root, key, n) == v);
        if (subkeys)
            for (const QString &sub : *subkeys) {
                TAVREX_FUZZ_CHECK(!sub.isEmpty() && !sub.contains(QLatin1Char('\\')));
                TAVREX_FUZZ_CHECK(registry::keyExists(root, named + QLatin1Char('\\') + sub));
            }
    }
    // Only the current user's key is written, as the program does.
    if (registry::writeValue(RegistryRoot::CurrentUser, key, name, value)) {
        QString flat = value;
        flat.replace(QLatin1String("\r\n"), QLatin1String(" "));
        flat.replace(QLatin1Char('\r'), QLatin1Char(' '));
        flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
        TAVREX_FUZZ_CHECK(registry::readValue(RegistryRoot::CurrentUser, key, name) == flat);
        TAVREX_FUZZ_CHECK(registry::keyExists(RegistryRoot::CurrentUser, key));
        TAVREX_FUZZ_CHECK(registry::deleteValue(RegistryRoot::CurrentUser, key, name));
    }
    return 0;
}
