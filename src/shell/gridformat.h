#pragma once
// The column list of a data grid: a text with one tab-separated line per
// column (field, width, caption, editor, editor painting, reserved, group).
#include <QString>
#include <QStringList>
#include <QVector>

namespace tavrex {

// Pairs of upper-cased source texts and their replacements for captions.
class CaptionTranslation {
public:
    void clear();
    void add(const QString &source, const QString &replacement);
    // The replacement of the trimmed, upper-cased text, or the text unchanged.
    QString translate(const QString &text) const;
    bool isEmpty() const { return m_from.isEmpty(); }

private:
    QStringList m_from;
    QStringList m_to;
};

struct GridColumnSpec {
    QString fieldName;
    int widthUnits = 1;      // in widths of the text "a."
    QString caption;         // translated
    QString editorName;      // field 4 as written
    bool hasEditor = false;  // field 4 is neither "F" nor "X"
    bool checkMark = false;  // field 4 is "X"
    bool editorPainting = false;
    QString groupCaption;    // translated; empty without group
    int group = -1;          // group index, -1 without group
    int groupFirst = -1;     // first column of the group
    int groupLast = -1;      // last column of the group
    bool closesGroup = false;
};

// Builds the columns; lines with at most two fields are left out.
QVector<GridColumnSpec> parseGridFormat(const QString &format, const CaptionTranslation &translation = {});
// 2 when any column has a group, else 1.
int gridTitleRows(const QVector<GridColumnSpec> &columns);

} // namespace tavrex
