/*
 * Plain QString helpers for trimming, code-page upper-casing, accent-free folding, splitting,
 * padding, number parsing and shortening. The upper-casing pair works together: upperChar decides
 * each character and upperText applies it only from the first character that changes. streamText
 * reads a whole device and hands the bytes to decodeUtf8OrCp1250.
 */
#include "core/textutil.h"

#include "core/cp1250.h"

#include <QBuffer>
#include <QIODevice>
#include <QLocale>

#include <cmath>

namespace tavrex {

QString trimBlanks(const QString &s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    // Anything at or below U+0020 counts as blank, so tabs, line breaks and other control
    // characters are trimmed too.
    while (begin < end && s.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && s.at(end - 1).unicode() <= 0x20)
        --end;
    // Nothing trimmed: the input is returned as is, which Qt shares instead of copying.
    if (begin == 0 && end == s.size())
        return s;
    return s.mid(begin, end - begin);
}

QChar upperChar(QChar c)
{
    // ASCII fast path: only a-z change, by the fixed distance 32 between small and capital.
    if (c.unicode() < 0x80)
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 32) : c;
    const QChar upper = c.toUpper();
    // A capital is refused when isCp1250Char accepts the character but not its capital, so the
    // result stays in the code page.
    if (upper != c && isCp1250Char(c) && !isCp1250Char(upper))
        return c;
    return upper;
}

QString upperText(const QString &s)
{
    // A text that is upper-case already is shared, not copied.
    qsizetype i = 0;
    while (i < s.size() && upperChar(s.at(i)) == s.at(i))
        ++i;
    if (i == s.size())
        return s;
    QString out = s;
    for (qsizetype j = i; j < out.size(); ++j)
        out[j] = upperChar(out.at(j));
    return out;
}

QString plainFolded(const QString &s)
{
    // Form D splits an accented letter into the base letter and a combining mark ("á" becomes "a"
    // + U+0301); dropping the non-spacing marks leaves the base letter.
    const QString decomposed = s.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c.toCaseFolded());
    return out;
}

QString trimUpper(const QString &s)
{
    return upperText(trimBlanks(s));
}

QString replaceText(const QString &s, const QString &find, const QString &replacement)
{
    if (s.isEmpty() || find.isEmpty())
        return s;
    QString out = s;
    out.replace(find, replacement, Qt::CaseInsensitive);
    return out;
}

QString digitsOnly(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
    return out;
}

QString keepChars(const QString &allowed, const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s)
        if (allowed.contains(c))
            out.append(c);
    return out;
}

QString ensureTrailingChar(QChar c, const QString &s)
{
    if (!s.isEmpty() && s.back() == c)
        return s;
    return s + c;
}

QString ensureSuffix(const QString &suffix, const QString &s)
{
    return s.endsWith(suffix) ? s : s + suffix;
}

QString stripTrailingChar(QChar c, const QString &s)
{
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1) == c)
        --end;
    return s.left(end);
}

std::pair<QString, QString> splitAt(const QString &s, const QString &separator)
{
    // An empty separator would be found at index 0, so it is treated as absent.
    const qsizetype at = separator.isEmpty() ? -1 : s.indexOf(separator);
    if (at < 0)
        return {s, QString()};
    return {s.left(at), s.mid(at + separator.size())};
}

std::pair<QString, QString> splitPair(const QString &s, QChar separator)
{
    return splitAt(s, QString(separator));
}

QString dotDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy.MM.dd")) : QString();
}

QString padText(QChar c, const QString &s, int width, bool left)
{
    if (s.size() >= width)
        return s;
    // Example: padText('0', "7", 3, true) gives "007".
    const QString fill(width - s.size(), c);
    return left ? fill + s : s + fill;
}

int countChar(QChar c, const QString &s)
{
    return static_cast<int>(s.count(c));
}

QString normalizeDecimal(const QString &s)
{
    QString out = s;
    if (QLocale().decimalPoint() == QLatin1String("."))
        out.replace(QLatin1Char(','), QLatin1Char('.'));
    else
        out.replace(QLatin1Char('.'), QLatin1Char(','));
    return out;
}

double toFloatDef(const QString &s, double def)
{
    bool ok = false;
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    // RejectGroupSeparator makes a text with a group separator fail, and def is returned.
    const double value = locale.toDouble(trimBlanks(normalizeDecimal(s)), &ok);
    // NaN and infinity parse successfully but are replaced by def.
    return ok && std::isfinite(value) ? value : def;
}

QString shortenAtWord(const QString &s, int maxLen, int start)
{
    if (maxLen <= 0)
        return QString();
    // A start below 1 counts as 1. Example: "alpha beta gamma", maxLen 10, start 1 takes "alpha
    // beta", which is full length, so it becomes "alpha...".
    const qsizetype from = start < 1 ? 0 : start - 1;
    QString piece = trimBlanks(s).mid(from, maxLen);
    if (piece.size() == maxLen) {
        const qsizetype blank = piece.lastIndexOf(QLatin1Char(' '));
        if (blank >= 0)
            piece = piece.left(blank) + QStringLiteral("...");
    }
    return piece;
}

QString shortenAtSentence(const QString &s, int minPos, int maxLen)
{
    if (s.size() < minPos)
        return s;
    // Example: "Ab. Cd. Ef", minPos 4, maxLen 8: the search starts at index 3, finds "." at 6, and
    // 7 <= 8 gives "Ab. Cd.".
    const qsizetype dot = s.indexOf(QLatin1Char('.'), minPos < 1 ? 0 : minPos - 1);
    // A negative maxLen counts as 0, so the result is "..." alone.
    const qsizetype limit = maxLen < 0 ? 0 : maxLen;
    if (dot >= 0 && dot + 1 <= limit)
        return s.left(dot + 1);
    return s.left(limit) + QStringLiteral("...");
}

QString ensureUrl(const QString &s)
{
    return s.contains(QStringLiteral("://")) ? s : QStringLiteral("file://") + s;
}

QString streamText(QIODevice *stream)
{
    if (!stream || !stream->isOpen() || !stream->isReadable())
        return QString();
    // A QBuffer's bytes are taken whole without moving its position.
    if (auto *buffer = qobject_cast<QBuffer *>(stream))
        return decodeUtf8OrCp1250(buffer->data());
    // A sequential device cannot seek, so only the bytes still to come are read.
    if (stream->isSequential())
        return decodeUtf8OrCp1250(stream->readAll());
    const qint64 pos = stream->pos();
    // A device that cannot return to its start gives an empty text.
    if (!stream->seek(0))
        return QString();
    const QByteArray bytes = stream->readAll();
    stream->seek(pos);
    return decodeUtf8OrCp1250(bytes);
}

} // namespace tavrex
