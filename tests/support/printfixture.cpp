/*
 * Helpers for the printing tests: one resets the reports work folder to the shipped report files,
 * and two read back a QTextDocument, either the character format at some text or the texts of its
 * list paragraphs.
 */
#include "support/printfixture.h"

#include "shell/printing/pageprint.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <gtest/gtest.h>

namespace tavrex::test {

void installShippedReports()
{
    // The old folder and RTF are removed first because QFile::copy will not overwrite an existing
    // file.
    QDir(printReportsDir()).removeRecursively();
    QFile::remove(printRtfPath());
    QDir().mkpath(printReportsDir());
    const QDir shipped(QStringLiteral(TAVREX_SOURCE_DIR "/resources/reports"));
    // The target path is printReportsDir() + name with no separator added, so it relies on that
    // folder path ending in '/'.
    for (const QString &name : shipped.entryList(QDir::Files))
        EXPECT_TRUE(QFile::copy(shipped.filePath(name), printReportsDir() + name)) << name.toStdString();
}

QTextCharFormat formatAtText(const QTextDocument &doc, const QString &text)
{
    const int at = int(doc.toPlainText().indexOf(text));
    EXPECT_GE(at, 0) << text.toStdString();
    QTextCursor cursor(const_cast<QTextDocument *>(&doc));
    // charFormat() gives the format of the character before the cursor, so position at+1 yields
    // the format of the first character of text. When text is absent (at -1), the position is 1.
    cursor.setPosition(qMax(0, at) + 1);
    return cursor.charFormat();
}

QStringList listedParagraphs(const QTextDocument &doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // textList() is non-null only for blocks that belong to a list.
        if (b.textList())
            out << b.text();
    }
    return out;
}

} // namespace tavrex::test
