#pragma once
// TqmtGrid: the program's data grid. Its columns are described by a format
// string (see gridformat.h); rows come from a row source, fetched lazily.
// Whole rows are selected; editor columns use controls of the grid's owner
// as in-place editors; check-mark columns show a tick for non-empty values.
#include "shell/gridformat.h"
#include "shell/gridmodel.h"

#include <QPointer>
#include <QTableView>
#include <functional>
#include <memory>

class QStyleOptionViewItem;

namespace tavrex {

class Database;
class Query;
class GridHeaderView;

// A built column: its description and its in-place editor.
struct TqmtColumn : GridColumnSpec {
    QPointer<QWidget> editor;
    QPointer<QWidget> editorHomeParent;  // where the editor lived before it was bound
};

class TqmtGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int rowHeight = 18;

    // owner: the window whose controls the format string names as editors
    // (the grid's parent window when null).
    explicit TqmtGrid(QWidget *parent = nullptr, QWidget *owner = nullptr);
    ~TqmtGrid() override;

    // Sets the column format and the tag text, unbinds the old editors and
    // builds the new columns and title height.
    void setFormat(const QString &formatStr, const QString &tagText = {});
    QString formatStr() const { return m_formatStr; }
    QString tagText() const { return m_tagText; }
    bool isFormatted() const { return m_formatted; }
    CaptionTranslation &captionTranslation() { return m_translation; }
    const QVector<TqmtColumn> &gridColumns() const { return m_columns; }
    int columnWidthPixels(int widthUnits) const;

    // Shows the rows of a source (nullptr: no rows).
    void setRowSource(std::unique_ptr<RowSource> source);
    // Runs a SELECT on the connection and shows its rows; false (with the
    // database's message in *error) when the statement fails.
    bool openQuery(const QSqlDatabase &db, const QString &sql, QString *error = nullptr);
    // Runs a statement of the data module on the connection and shows its
    // rows, read as the grid scrolls (see StatementRowSource); false (with
    // the database's message in *error) when the statement fails.
    bool openStatement(Database *db, const QString &jetSql, QString *error = nullptr);
    // Shows the rows of a query of the data module (opened by its window; call
    // again after every new open). The query's current row follows the grid.
    void setQuery(Query *query);
    GridModel *gridModel() const { return m_model; }

    // The current row (-1 without rows) and field values in it.
    int currentRow() const;
    QVariant fieldValue(const QString &field) const;
    QVariant fieldValue(int row, const QString &field) const;

    // The windows' own cell drawing (flags, icons, row colours). AfterDefault:
    // called after the default painting of every cell. Whole: the painter
    // fills every cell itself, so the default text, which it would cover,
    // is never laid out (editor and check-mark columns keep their drawing).
    using CellPainter = std::function<void(QPainter &, const QStyleOptionViewItem &, const QModelIndex &,
                                           const TqmtColumn &)>;
    enum class CellPainting { AfterDefault, Whole };
    void setCellPainter(CellPainter painter, CellPainting painting = CellPainting::AfterDefault)
    {
        m_cellPainter = std::move(painter);
        m_cellPainting = painting;
    }
    const CellPainter &cellPainter() const { return m_cellPainter; }
    CellPainting cellPainting() const { return m_cellPainting; }

    // Toggles a field between the editor's ValueChecked and ValueUnChecked
    // properties (a column whose editor has both); other values stay.
    bool toggleCheckCell(const QModelIndex &index);

    // Values of an in-place editor control.
    static void setEditorValue(QWidget *editor, const QVariant &value);
    static QVariant editorValue(QWidget *editor);
    static bool isCheckBoxEditor(const QWidget *editor);

signals:
    void currentRowChanged(int row);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void unbindEditors();
    void onClicked(const QModelIndex &index);

    QPointer<QWidget> m_owner;
    GridHeaderView *m_header;
    GridModel *m_model;
    QVector<TqmtColumn> m_columns;
    CaptionTranslation m_translation;
    QString m_formatStr;
    QString m_tagText;
    bool m_formatted = false;
    CellPainter m_cellPainter;
    CellPainting m_cellPainting = CellPainting::AfterDefault;
};

} // namespace tavrex
