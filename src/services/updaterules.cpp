/*
 * Derives the data version from the digits of the newest data file name, compares it with an
 * offered version and picks old data files to remove. The start of the last update is stored as a
 * decimal day number, written and read in a way that accepts either decimal point.
 */
#include "services/updaterules.h"

#include "core/appdirs.h"
#include "core/files.h"
#include "core/settingkeys.h"
#include "core/settings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace tavrex {

namespace {

const QDateTime &dayZero()
{
    // Built once on first use and shared by the day-number conversions.
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return zero;
}

QString digitsOf(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (c.isDigit() && c.unicode() < 128)
            out += c;
    return out;
}

// Names of the data files without extension, sorted.
QStringList dataFileStems(const QString &dataDir)
{
    QStringList names;
    listFiles(dataDir, QStringLiteral("qmt*.mdb"), names, false, true, true);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

QString currentVersionDigits(const QString &dataDir)
{
    return currentVersionDigits(QStringList{dataDir});
}

QString currentVersionDigits(const QStringList &dataDirs)
{
    QStringList names;
    for (const QString &dir : dataDirs)
        names += dataFileStems(dir);
    std::sort(names.begin(), names.end());
    // Names from all folders are sorted together and the digits of the last one are taken. With no
    // data file at all, the fixed "20090101" is used.
    return names.isEmpty() ? QStringLiteral("20090101") : digitsOf(names.last());
}

QString versionTextFromDigits(const QString &digits)
{
    // Splits the digits into four, two and two with dots between, so "12345678" becomes
    // "1234.56.78".
    return digits.left(4) + QLatin1Char('.') + digits.mid(4, 2) + QLatin1Char('.') + digits.mid(6, 2);
}

QString currentVersionText(const QString &dataDir)
{
    return versionTextFromDigits(currentVersionDigits(dataDir));
}

bool isUpdateDue(const QString &currentVersion, const QString &newVersion)
{
    // The versions are compared as text, so the order follows the numbers only when both have the
    // same form. An empty offer is never due.
    return !newVersion.isEmpty() && newVersion > currentVersion;
}

QString oldDataFileLimit(const QDate &today)
{
    const QDate first = today.addMonths(-3);
    // The limit is the first day of the month three months before today's month, as eight digits.
    return QDate(first.year(), first.month(), 1).toString(QStringLiteral("yyyyMMdd"));
}

QStringList oldDataFiles(const QString &dataDir, const QString &limit)
{
    const QStringList names = dataFileStems(dataDir);
    QStringList out;
    for (const QString &name : names) {
        // The newest data file is always kept, even when it is older than the limit.
        if (name == names.last())
            continue;
        const QString digits = digitsOf(name);
        // Names with fewer than eight digits are never picked; the others are compared with the
        // limit as text.
        if (digits.size() >= 8 && digits < limit)
            out.append(withTrailingSlash(dataDir) + name + QStringLiteral(".mdb"));
    }
    return out;
}

// Wall-clock time, as the stored number has always been: whole days from
// day zero plus the fraction of the day.
double toDayNumber(const QDateTime &when)
{
    // Noon on the day two days after day zero gives 2 + 43200000 / 86400000 = 2.5.
    return double(dayZero().date().daysTo(when.date())) + when.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime fromDayNumber(double days)
{
    // floor keeps the fraction positive for negative numbers: -0.25 gives day -1 plus 0.75 of a
    // day.
    const double whole = std::floor(days);
    const int msecs = int(std::llround((days - whole) * 86400000.0));
    return QDateTime(dayZero().date().addDays(qint64(whole)), QTime(0, 0)).addMSecs(msecs);
}

QString formatDayNumber(double days, const QLocale &locale)
{
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(days, 'f', 8);
}

double parseDayNumber(const QString &text, const QLocale &locale)
{
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString decimal = l.decimalPoint();
    QString t = text.trimmed();
    // Either '.' or ',' is accepted as the decimal point by turning it into the locale's own, so
    // "2.5" becomes "2,5" under a ',' locale.
    if (decimal == QLatin1String(","))
        t.replace(QLatin1Char('.'), QLatin1Char(','));
    else if (decimal == QLatin1String("."))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = l.toDouble(t, &ok);
    // An unreadable or infinite value reads as 0, which fromDayNumber turns into midnight of day
    // zero.
    return ok && std::isfinite(value) ? value : 0.0;
}

bool updateInProgress(const QDateTime &lastUpdate, const QDateTime &now)
{
    // Counts whole minutes in either direction: 3599 seconds gives 59 and counts as in progress,
    // while 3600 gives 60 and does not.
    return std::llabs(lastUpdate.secsTo(now)) / 60 < 60;
}

QDateTime readStartOfLastUpdate()
{
    namespace k = settingkeys;
    const QString text = readKeyString(RegistryRoot::CurrentUser, QString(k::UpdateKeyPath),
                                       QString(k::startOfLastUpdate), QString());
    // A missing setting reads as empty, parses as 0 and so gives day zero.
    return fromDayNumber(parseDayNumber(text));
}

void writeStartOfLastUpdate(const QDateTime &when)
{
    namespace k = settingkeys;
    writeKeyString(RegistryRoot::CurrentUser, QString(k::UpdateKeyPath), QString(k::startOfLastUpdate),
                   formatDayNumber(toDayNumber(when)));
}

} // namespace tavrex
