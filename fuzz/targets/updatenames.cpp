// Entry names of an update package: each line of the input names one entry
// of a ZIP made here, which is unpacked into the staging folder as a signed
// package would be. Nothing may land outside the staging folder, and a
// package with a name that points outside it is refused whole.
#include "core/files.h"
#include "fuzz/fuzzinput.h"
#include "services/updatepackage.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace {

// Every path under `folder` (files and folders), relative to it.
QStringList tree(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext())
        out << root.relativeFilePath(it.next());
    out.sort();
    return out;
}

bool pointsOutside(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n.isEmpty() || n.startsWith(QLatin1Char('/')) || (n.size() >= 2 && n.at(1) == QLatin1Char(':') && n.at(0).isLetter())
           || n.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tavrex;
    static QTemporaryDir work;
    TAVREX_FUZZ_CHECK(work.isValid());
    const QString program = work.filePath(QStringLiteral("program"));
    const QString package = work.filePath(QStringLiteral("package.zip"));
    QDir(program).removeRecursively();
    QFile::remove(package);
    TAVREX_FUZZ_CHECK(QDir().mkpath(program + QStringLiteral("/data")));

    // A ZIP entry name ends at its first zero byte.
    QStringList names = fuzz::text(data, size).split(QLatin1Char('\n')).mid(0, 12);
    for (QString &name : names)
        name = name.section(QChar(0), 0, 0);
    bool outside = false;
    {
        QuaZip zip(package);
        TAVREX_FUZZ_CHECK(zip.open(QuaZip::mdCreate));
        for (const QString &name : names) {
            QuaZipFile entry(&zip);
            if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
                continue;
            entry.write(name.toUtf8());
            entry.close();
            // The check itself: a name is refused, or lies inside the folder.
            const QString staging = updateStagingDir(program);
            const QString destination = archiveEntryDestination(staging, name, true);
            if (!destination.isEmpty()) {
                TAVREX_FUZZ_CHECK(!pointsOutside(name));
                TAVREX_FUZZ_CHECK(destination.startsWith(QDir::cleanPath(staging) + QLatin1Char('/')));
            }
            outside = outside || pointsOutside(name);
        }
        zip.close();
    }
    const QStringList before = tree(work.path());
    const PackageInstall r = unpackToStaging(package, program);
    // Only the staging folder changed.
    QStringList after = tree(work.path());
    after.removeIf([](const QString &p) { return p.startsWith(QLatin1String("program/.update-staging")); });
    TAVREX_FUZZ_CHECK(after == before);
    if (outside)
        TAVREX_FUZZ_CHECK(!r.ok);
    if (r.ok)
        for (const QString &file : r.installed)
            TAVREX_FUZZ_CHECK(!pointsOutside(file));
    QDir(updateStagingDir(program)).removeRecursively();
    return 0;
}
