#pragma once
// Pieces of the service's cards: Markdown text from database text, the
// summary within its length, and the fields of a result entry.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tavrex {

inline constexpr int cdsSummaryMaxLength = 140;

// Text as Markdown shows it literally: the characters that would start
// emphasis, code, links, tables or raw HTML are escaped, and so are those
// that would start a heading or a list at the beginning of a line.
QString markdownEscaped(const QString &text);
// Database text that may hold markup ("<br>", entities) as plain text.
QString plainText(const QString &htmlOrText);

// "<name1> + <name2>: <level name>", the names shortened (with "…") so that
// the whole stays within cdsSummaryMaxLength characters.
QString pairSummary(const QString &name1, const QString &name2, const QString &levelName);

// A result entry of a list check: "005_<code1>-<code2>=I\t..." (the level
// may be negative).
struct CdsEntry {
    bool valid = false;
    int level = 99;
    QString pairKey;
    QString kind;       // "I" or "P"
    QStringList fields; // the tab-separated fields after the head
};
CdsEntry parseResultEntry(const QString &entry);
// The same without the fields (level, pair key and kind only).
CdsEntry parseResultHead(const QString &entry);
// The pair key of a result entry, as a view into it; false for no entry.
bool resultPairKey(const QString &entry, QStringView *pairKey);

// text as a JSON string (quoted and escaped), appended to out as UTF-8.
void appendJsonString(QByteArray &out, QStringView text);

} // namespace tavrex
