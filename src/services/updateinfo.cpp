/*
 * Builds the update-information post. currentSystemData reads the operating system, processor and
 * memory size. updateInfoFields joins those with three stored settings and the usage statistics
 * into an ordered list of name/value pairs. updateInfoBody turns that list into the form-encoded
 * body.
 */
#include "services/updateinfo.h"

#include "core/registrystore.h"
#include "core/settingkeys.h"
#include "core/settings.h"
#include "core/usagestats.h"
#include "services/updatehttp.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace tavrex {

namespace {

QString firstLineValue(const QByteArray &text, const QByteArray &key)
{
    // Returns the value after the first colon on the first line whose part before that colon,
    // trimmed, equals key, or empty when no line matches. For "model name\t: X CPU" with key
    // "model name" it gives "X CPU".
    for (const QByteArray &line : text.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed() == key)
            return QString::fromUtf8(line.mid(colon + 1)).trimmed();
    }
    return {};
}

QByteArray readProcFile(const char *path)
{
    QFile f(QString::fromLatin1(path));
    // An unreadable file gives an empty text, so every lookup in it comes back empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString orUnderscore(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("_") : value;
}

} // namespace

QString windowsOsName(int platformId, int major, int minor)
{
    // Any combination not matched below, including a listed major version with an unlisted minor,
    // falls through to "osUnknown".
    if (platformId == 1 && major == 4) {
        switch (minor) {
        case 0: return QStringLiteral("Win95");
        case 10: return QStringLiteral("Win98");
        case 90: return QStringLiteral("WinMe");
        }
    }
    if (platformId == 2 && major == 4 && minor == 0)
        return QStringLiteral("WinNT4");
    if (platformId == 2 && major == 5) {
        switch (minor) {
        case 0: return QStringLiteral("Win2000");
        case 1: return QStringLiteral("WinXP");
        case 2: return QStringLiteral("WinServer2003");
        }
    }
    if (platformId == 2 && major == 6) {
        switch (minor) {
        case 0: return QStringLiteral("WinVista");
        case 1: return QStringLiteral("Win7");
        case 2: return QStringLiteral("Win8");
        }
    }
    return QStringLiteral("osUnknown");
}

SystemData currentSystemData()
{
    SystemData s;
#ifdef Q_OS_WIN
    // The structure is zeroed, so if GetVersionExW fails the ids are 0 and the name becomes
    // "osUnknown ()".
    OSVERSIONINFOW v{};
    v.dwOSVersionInfoSize = sizeof v;
    GetVersionExW(&v);
    s.osName = windowsOsName(int(v.dwPlatformId), int(v.dwMajorVersion), int(v.dwMinorVersion)) + QStringLiteral(" (")
               + QString::fromWCharArray(v.szCSDVersion) + QLatin1Char(')');
    s.cpu = readRegistryString(RegistryRoot::LocalMachine, QStringLiteral("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0"),
                               QStringLiteral("ProcessorNameString"), QString());
    MEMORYSTATUSEX m{};
    m.dwLength = sizeof m;
    // When the call fails, ramMegabytes stays 0.
    if (GlobalMemoryStatusEx(&m))
        s.ramMegabytes = qint64(m.ullTotalPhys / (1024 * 1024));
#else
    s.osName = QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType() + QLatin1Char(' ')
               + QSysInfo::kernelVersion() + QLatin1Char(')');
    s.cpu = firstLineValue(readProcFile("/proc/cpuinfo"), "model name");
    const QString total = firstLineValue(readProcFile("/proc/meminfo"), "MemTotal"); // "16314040 kB"
    // The first space-separated word is the kilobyte count. "16314040 kB" gives 16314040 / 1024 =
    // 15931 megabytes by integer division, and a missing MemTotal gives 0.
    s.ramMegabytes = total.section(QLatin1Char(' '), 0, 0).toLongLong() / 1024;
#endif
    return s;
}

QString otherStampNumbers(const QString &stampNumbers, const QString &currentStamp)
{
    QString list = stampNumbers.trimmed();
    // The neighbours keep their separator: "1;2;3;" without 2 is "1;3;", not "13;".
    list.replace(QLatin1Char(';') + currentStamp + QLatin1Char(';'), QStringLiteral(";"));
    list.replace(QStringLiteral(";;"), QStringLiteral(";"));
    return list;
}

QList<QPair<QString, QString>> updateInfoFields(const QDateTime &now, const SystemData &system,
                                                const UsageStatistics &stats)
{
    namespace k = settingkeys;
    // The settings are read as strings under the program key of the current user; a missing one
    // reads as empty.
    const QString root(k::ProgramKeyPath);
    auto setting = [&root](QLatin1StringView name) {
        return readKeyString(RegistryRoot::CurrentUser, root, QString(name), QString());
    };
    const QString stamp = setting(k::StampNumber).trimmed();
    // This order is the order of the fields in the posted body. "sn" always starts with 'O', so it
    // is never empty, and each statistics text is cut to its first 250 characters.
    QList<QPair<QString, QString>> fields = {
        {QStringLiteral("ts"), now.toString(QStringLiteral("yyyyMMdd hhmmss"))},
        {QStringLiteral("zip"), setting(k::Zip)},
        {QStringLiteral("sn"), QLatin1Char('O') + stamp},
        {QStringLiteral("snList"), otherStampNumbers(setting(k::StampNumbers), stamp)},
        {QStringLiteral("os"), system.osName},
        {QStringLiteral("cpu"), system.cpu},
        {QStringLiteral("ram"), QString::number(system.ramMegabytes)},
        {QStringLiteral("statSPC"), stats.spcTerms().left(250)},
        {QStringLiteral("statBNO"), stats.bnoTerms().left(250)},
        {QStringLiteral("statDrug"), stats.drugTerms().left(250)},
        {QStringLiteral("statButtons"), stats.featureCounterText().left(250)},
        {QStringLiteral("runTimeSec"), QString::number(stats.activeSeconds())},
    };
    // This runs after the list is built, so it also covers a missing setting, an empty system
    // value and an empty statistics text.
    for (auto &field : fields)
        field.second = orUnderscore(field.second);
    return fields;
}

QByteArray updateInfoBody(const QList<QPair<QString, QString>> &fields)
{
    QByteArray body;
    for (const auto &field : fields) {
        if (!body.isEmpty())
            body += '&';
        // Only the value goes through formValue; the name goes in as plain UTF-8, and '&'
        // separates fields with none before the first.
        body += field.first.toUtf8() + '=' + formValue(field.second);
    }
    return body;
}

} // namespace tavrex
