/*
 * Parses a grid's column-list text into GridColumnSpec records, then links consecutive columns
 * that share a group caption. CaptionTranslation maps the captions and group captions along the
 * way, and gridTitleRows tells the header whether it needs a band row.
 */
#include "shell/gridformat.h"

namespace tavrex {

void CaptionTranslation::clear()
{
    m_from.clear();
    m_to.clear();
}

void CaptionTranslation::add(const QString &source, const QString &replacement)
{
    // Keys are stored trimmed and upper-cased, so translate matches " name " and "NAME" alike; for
    // duplicate sources indexOf finds the first, so the earliest add wins.
    m_from.append(source.trimmed().toUpper());
    m_to.append(replacement);
}

QString CaptionTranslation::translate(const QString &text) const
{
    const int i = int(m_from.indexOf(text.trimmed().toUpper()));
    return i >= 0 ? m_to.at(i) : text;
}

QVector<GridColumnSpec> parseGridFormat(const QString &format, const CaptionTranslation &translation)
{
    QVector<GridColumnSpec> columns;
    const QStringList lines = format.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() <= 2)
            continue;
        // Missing trailing fields get defaults by position: a three-field line gains editor "F",
        // painting "0", reserved "0" and an empty group, so it has no editor, no check mark and no
        // group.
        static const char *fill[] = {"F", "0", "0", ""};
        while (f.size() < 7)
            f.append(QString::fromLatin1(fill[f.size() - 3]));

        GridColumnSpec c;
        c.fieldName = f.at(0).trimmed();
        bool ok = false;
        c.widthUnits = f.at(1).trimmed().toInt(&ok);
        // A width that is not a number, such as "abc", counts as 1.
        if (!ok)
            c.widthUnits = 1;
        c.caption = translation.translate(f.at(2));
        c.editorName = f.at(3).trimmed();
        const QString editor = c.editorName.toUpper();
        c.hasEditor = editor != QLatin1String("F") && editor != QLatin1String("X");
        c.checkMark = editor == QLatin1String("X");
        c.editorPainting = f.at(4) != QLatin1String("0");
        c.groupCaption = f.at(6).isEmpty() ? QString() : translation.translate(f.at(6));
        columns.append(c);
    }

    // Consecutive columns with the same group caption form one group.
    int group = -1;
    // Example: group captions A, A, none, A give groups 0, 0, -1, 1 and groupFirst 0, 0, -1, 3,
    // because an ungrouped column breaks the run.
    for (int i = 0; i < columns.size(); ++i) {
        GridColumnSpec &c = columns[i];
        if (c.groupCaption.isEmpty())
            continue;
        const bool continues = i > 0 && columns.at(i - 1).group >= 0
                               && columns.at(i - 1).groupCaption == c.groupCaption;
        if (continues) {
            c.group = columns.at(i - 1).group;
            c.groupFirst = columns.at(i - 1).groupFirst;
        } else {
            c.group = ++group;
            c.groupFirst = i;
        }
    }
    // Runs backwards so each column can take groupLast from its right neighbour; in the example,
    // column 1 closes group 0 and column 0 copies its groupLast of 1.
    for (int i = columns.size() - 1; i >= 0; --i) {
        GridColumnSpec &c = columns[i];
        if (c.group < 0)
            continue;
        const bool last = i == columns.size() - 1 || columns.at(i + 1).group != c.group;
        c.closesGroup = last;
        c.groupLast = last ? i : columns.at(i + 1).groupLast;
    }
    return columns;
}

int gridTitleRows(const QVector<GridColumnSpec> &columns)
{
    for (const GridColumnSpec &c : columns)
        if (c.group >= 0)
            return 2;
    return 1;
}

} // namespace tavrex
