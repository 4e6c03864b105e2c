#pragma once
// The update-information post sent to the maker at the end of an update run:
// time, practice, stamp numbers, system data and the usage statistics.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace tavrex {

class UsageStatistics;

// Path of the post on the maker's service host.
inline constexpr QLatin1StringView UpdateInfoPath{"/TavrexUpdate/updateInfo"};
// The user agent, double quotes included.
inline constexpr QLatin1StringView UpdateInfoUserAgent{"\"My agent name\""};

struct SystemData {
    QString osName;       // name and, in brackets, the service pack or kernel
    QString cpu;          // processor name
    qint64 ramMegabytes = 0;
};

// This computer: on Linux the distribution's name with the kernel version,
// the "model name" of /proc/cpuinfo and MemTotal of /proc/meminfo.
SystemData currentSystemData();
// The Windows names by platform id, major and minor version ("osUnknown" for
// any other combination).
QString windowsOsName(int platformId, int major, int minor);

// The trimmed stamp-number list ("a;b;c;") with ";" + current + ";" taken
// out (its neighbours stay apart) and ";;" collapsed to ";".
QString otherStampNumbers(const QString &stampNumbers, const QString &currentStamp);

// The fields in their order (an empty value becomes "_"), from the settings
// (Zip, StampNumber, StampNumbers), the system data and the statistics.
QList<QPair<QString, QString>> updateInfoFields(const QDateTime &now, const SystemData &system,
                                                const UsageStatistics &stats);
// "name=value&..." with every value percent-encoded.
QByteArray updateInfoBody(const QList<QPair<QString, QString>> &fields);

} // namespace tavrex
