/*
 * Helpers for the data editors' SPC reviews that need no window: colour marking of phrases in
 * chapter markup, log entry and caption texts, a per-day log writer and reader, and index
 * stepping. The marking functions run markPhrase again and again over its own output, so each
 * later phrase is searched in markup that already holds the earlier font tags. ReviewLog keeps
 * only its folder, and each call builds the file name afresh from a log name and a day.
 */
#include "clinical/spcreview.h"

#include "core/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace tavrex {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TfrmShowSPC", text);
}

} // namespace

QString markPhrase(const QString &text, const QString &phrase, const QString &colour)
{
    if (phrase.isEmpty())
        return text;
    const QString open = QStringLiteral("<font color=\"") + colour + QStringLiteral("\">");
    const QString close = QStringLiteral("</font>");
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (;;) {
        // The search goes on from the end of the previous match in the original text, so matches
        // never overlap and inserted tags are not searched within one call.
        const qsizetype at = text.indexOf(phrase, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        out += QStringView(text).mid(from, at - from);
        // The phrase argument's case replaces the text's: with phrase "kockázat", a "Kockázat" in
        // the text comes out as "kockázat" inside the font tag.
        out += open + phrase + close;
        from = at + phrase.size();
    }
    out += QStringView(text).mid(from);
    return out;
}

QString markLevelPhrases(const QString &html)
{
    QString h = html;
    // Order matters, since each call works on the previous call's output.
    h = markPhrase(h, QStringLiteral("nem alkalmazható"), QStringLiteral("red"));
    h = markPhrase(h, QStringLiteral("ellenjavallt"), QStringLiteral("red"));
    h = markPhrase(h, QStringLiteral("nem szabad alkalmazni"), QStringLiteral("red"));
    h = markPhrase(h, QStringLiteral("ideje alatt nem javasolt"), QStringLiteral("blue"));
    h = markPhrase(h, QStringLiteral("alatt nem ajánlott"), QStringLiteral("blue"));
    h = markPhrase(h, QStringLiteral("kockázat"), QStringLiteral("blue"));
    return h;
}

const QStringList &miscarriageKeywords()
{
    static const QStringList words = {
        QStringLiteral("foetotoxicitás"), QStringLiteral("teratogenitás"), QStringLiteral("teratogén"),
        QStringLiteral("magzati halál"),  QStringLiteral("halva szület"),  QStringLiteral("vetélés"),
        QStringLiteral("abortus"),
    };
    return words;
}

QString markMiscarriagePhrases(const QString &html, QStringList *found)
{
    QString h = html;
    for (const QString &k : miscarriageKeywords()) {
        // The negated forms go first, in red; the bare keyword then also matches inside those red
        // spans and is marked blue there too.
        h = markPhrase(h, QStringLiteral("nem ") + k, QStringLiteral("red"));
        h = markPhrase(h, k + QStringLiteral(" nem"), QStringLiteral("red"));
        h = markPhrase(h, k + QStringLiteral(" nélkül"), QStringLiteral("red"));
        h = markPhrase(h, k, QStringLiteral("blue"));
        // Tested on the marked text, where the keyword still stands as plain words; found is
        // appended to and never cleared.
        if (found && h.contains(k, Qt::CaseInsensitive))
            found->append(k);
    }
    return h;
}

QString miscarriageKeywordLabel(const QStringList &found)
{
    if (found.isEmpty())
        return tr(" --- nem találtam egyik keresőkifejezést sem --- ");
    return tr(" Ezek a kulcsszavak szerepeltek benne: ") + found.join(QStringLiteral("; "));
}

QString addCharsetDeclaration(const QString &html)
{
    const QString head = html.left(100).trimmed().toUpper();
    // Only the first 100 characters are examined, both for "<HTML>" and for an existing CHARSET.
    if (!head.startsWith(QLatin1String("<HTML>")) || head.contains(QLatin1String("CHARSET")))
        return html;
    QString h = html;
    static const QRegularExpression tag(QStringLiteral("<HTML>"), QRegularExpression::CaseInsensitiveOption);
    // Every "<HTML>" in the page, in any letter case, gets the head inserted, not only the first.
    h.replace(tag, QStringLiteral("<HTML><head><meta http-equiv=\"Content-Type\" content=\"text/html;charset=ISO-8859-1\"></head>"));
    return h;
}

QString morphField(const QString &name, int index, const QString &text)
{
    const QChar tab = QLatin1Char('\t');
    // A negative index drops the text: morphField("FORMA", -1, "x") gives "[FORMA ->" TAB "-1" TAB
    // TAB "<- FORMA]" TAB.
    return QLatin1Char('[') + name + QStringLiteral(" ->") + tab + QString::number(index) + tab + (index < 0 ? QString() : text)
           + tab + QStringLiteral("<- ") + name + QLatin1Char(']') + tab;
}

QString morphLogEntry(const QString &keyName, const QString &key, int shapeIndex, const QString &shapeText,
                      int colourIndex, const QString &colourText)
{
    const QChar tab = QLatin1Char('\t');
    return QLatin1Char('[') + keyName + QStringLiteral(" ->") + tab + key + tab + QStringLiteral("<- ") + keyName
           + QLatin1Char(']') + tab + morphField(QStringLiteral("FORMA"), shapeIndex, shapeText)
           + morphField(QStringLiteral("SZIN"), colourIndex, colourText);
}

QString levelReviewCaption(int counter, int rows, const QString &name)
{
    return tr("Terhesség és szoptatás feldolgozása: ") + QStringLiteral("( %1 / %2)     %3").arg(counter).arg(rows).arg(name);
}

QString morphReviewCaption(int index, int count, const QString &id, const std::optional<QString> &name)
{
    return tr("Morfológiai jellemzők feldolgozása: ") + QStringLiteral("   ") + QString::number(index) + QStringLiteral(" / ")
           + QString::number(count) + QStringLiteral("      (") + id
           + (name ? QStringLiteral(" - ") + *name : QString()) + QLatin1Char(')');
}

QString miscarriageCaption(const QString &code, int index, int count)
{
    return code + QStringLiteral("\t     \t") + QString::number(index) + QStringLiteral(" / ") + QString::number(count);
}

QString ReviewLog::defaultFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:/Tavrex/");
#else
    return QDir(personalDir()).filePath(QStringLiteral("Tavrex")) + QLatin1Char('/');
#endif
}

QString ReviewLog::fileFor(const QString &logName, const QDate &day) const
{
    return QDir(m_folder).filePath(logName + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt"));
}

bool ReviewLog::append(const QString &logName, const QString &entry, const QDateTime &when) const
{
    // mkpath also succeeds when the folder already exists; the date of when, not today's date,
    // picks the file.
    if (!QDir().mkpath(m_folder))
        return false;
    QFile file(fileFor(logName, when.date()));
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    out << when.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss")) << QStringLiteral("\t -> \t") << entry << '\n';
    return out.status() == QTextStream::Ok;
}

QStringList ReviewLog::readLines(const QString &fileName) const
{
    QFile file(QDir(m_folder).filePath(fileName));
    // fileName is a bare name joined to the folder; an unreadable file and an empty one both give
    // an empty list.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd())
        lines << in.readLine();
    return lines;
}

int stepWithin(int index, int step, int count)
{
    if (count <= 0)
        return -1;
    // Clamps rather than wraps: index 8, step 5, count 10 gives 9; index 0, step -1 gives 0; a
    // count of 0 gives -1.
    return qBound(0, index + step, count - 1);
}

} // namespace tavrex
