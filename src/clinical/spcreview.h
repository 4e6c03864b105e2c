#pragma once
// The SPC reviews of the data editors, without windows: the phrase marking
// of the pregnancy level and miscarriage reviews, the log entries of the
// shape-and-colour review, the captions, and the daily review logs.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tavrex {

// Every occurrence of phrase (letter case ignored) becomes
// <font color="colour">phrase</font>, in the phrase's own letter case.
QString markPhrase(const QString &text, const QString &phrase, const QString &colour);

// Chapter 4.6 of the level review: the contraindication phrases red, the
// advisory ones blue.
QString markLevelPhrases(const QString &html);

// The miscarriage keywords, in marking order.
const QStringList &miscarriageKeywords();
// Marks each keyword (negated forms red, the keyword blue); found gets the
// keywords that occur in the result, in keyword order.
QString markMiscarriagePhrases(const QString &html, QStringList *found);
// The keyword label under the answer buttons.
QString miscarriageKeywordLabel(const QStringList &found);
// A whole page without a charset declaration gets one (ISO-8859-1).
QString addCharsetDeclaration(const QString &html);

// "[" + name + " ->" TAB index TAB text TAB "<- " + name + "]" TAB.
QString morphField(const QString &name, int index, const QString &text);
// The shape-and-colour log entry of an SPC id or of one pack.
QString morphLogEntry(const QString &keyName, const QString &key, int shapeIndex, const QString &shapeText,
                      int colourIndex, const QString &colourText);

// Captions.
QString levelReviewCaption(int counter, int rows, const QString &name);
// name: the pack name shown after the id (none when not given).
QString morphReviewCaption(int index, int count, const QString &id, const std::optional<QString> &name = std::nullopt);
QString miscarriageCaption(const QString &code, int index, int count);

// The daily review logs ("morfologia", "veteles_validalas"): one line per
// entry, "YYYY.MM.DD HH:NN:SS" TAB " -> " TAB entry, in a file named
// log name + yyyyMMdd + ".txt" in the review folder.
class ReviewLog {
public:
    // The review folder: "Tavrex" in the user's documents ("C:/Tavrex/" on Windows).
    static QString defaultFolder();
    explicit ReviewLog(const QString &folder = defaultFolder()) : m_folder(folder) {}
    QString folder() const { return m_folder; }
    QString fileFor(const QString &logName, const QDate &day) const;
    // Appends one line; errors are ignored (false tells the caller).
    bool append(const QString &logName, const QString &entry, const QDateTime &when = QDateTime::currentDateTime()) const;
    // The lines of a file of the folder (none when it cannot be read).
    QStringList readLines(const QString &fileName) const;

private:
    QString m_folder;
};

// Moves an index through a list of n entries by step, within its bounds.
int stepWithin(int index, int step, int count);

} // namespace tavrex

namespace tavrex {

// The drug list a level review walks (the drug window's list): its rows, the
// current one, a field or column of it, and a step to the next row.
struct DrugListCursor {
    std::function<int()> rowCount;
    std::function<int()> currentRow;
    std::function<QString(const QString &field)> value;
    std::function<QString(int column)> column;
    // False on the last row (the list stays).
    std::function<bool()> moveNext;
};

// What the level review saves: a pregnancy (pregnancy = true) or
// breast-feeding code for the packs of a TTT code. False with the database's
// message when the update failed.
using LevelSaver = std::function<bool(const QString &ttt, bool pregnancy, const QString &code, QString *error)>;

} // namespace tavrex
