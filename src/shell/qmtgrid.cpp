/*
 * TqmtGrid is a table view whose columns come from a format string. setFormat parses the string
 * into column specs, binds each editor column to a widget of the owner found by name, and gives
 * the specs to the model and the header. Rows come from a RowSource, either an SQL query, a
 * statement or a Query, handed to the GridModel through setRowSource; this selects the first row
 * and reports the current row. GridDelegate paints the cells, either entirely through the grid's
 * cell painter or by the standard paint followed by editor pictures or check marks. It uses the
 * bound owner widgets as in-place editors. These editors are borrowed: unbindEditors hides them
 * and returns them to their first parent before every reformat and on destruction.
 */
#include "shell/qmtgrid.h"

#include "shell/gridheader.h"
#include "shell/maplistcombobox.h"
#include "shell/queryrowsource.h"
#include "shell/statementrowsource.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QSet>

namespace tavrex {

namespace {

// Spaces at either end and letter case are ignored, so " Yes " matches "yes".
bool sameText(const QVariant &v, const QVariant &text)
{
    return v.toString().trimmed().compare(text.toString().trimmed(), Qt::CaseInsensitive) == 0;
}

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(TqmtGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    const TqmtColumn *column(const QModelIndex &index) const
    {
        const auto &cols = m_grid->gridColumns();
        // Cells beyond the parsed columns get no column. Such cells receive only the standard
        // paint.
        return index.column() >= 0 && index.column() < cols.size() ? &cols.at(index.column()) : nullptr;
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const TqmtColumn *col = column(index);
        // In Whole mode the cell painter draws the entire cell. Check-mark columns and columns
        // whose editor paints itself are excluded.
        if (col && m_grid->cellPainter() && m_grid->cellPainting() == TqmtGrid::CellPainting::Whole
            && !col->checkMark && !(col->hasEditor && col->editorPainting)) {
            m_grid->cellPainter()(*p, option, index, *col);
            return;
        }
        QStyledItemDelegate::paint(p, option, index);
        if (!col)
            return;
        const bool selected = option.state & QStyle::State_Selected;
        const QColor clear = selected ? option.palette.color(QPalette::Highlight)
                                      : option.palette.color(QPalette::Base);
        // The raw value is used rather than the display text, because editors and check marks
        // compare stored values.
        const QVariant value = index.data(GridModel::RawValueRole);
        if (col->hasEditor && col->editorPainting && col->editor) {
            p->fillRect(option.rect, clear);
            if (TqmtGrid::isCheckBoxEditor(col->editor)) {
                QStyleOptionButton box;
                // The 13-pixel indicator is centred in the cell: a 60×20 cell at (0,0) puts it at
                // (23,3).
                box.rect = QRect(option.rect.left() + (option.rect.width() - 13) / 2,
                                 option.rect.top() + (option.rect.height() - 13) / 2, 13, 13);
                box.state = QStyle::State_Enabled | (checkedValue(col->editor, value) ? QStyle::State_On
                                                                                         : QStyle::State_Off);
                box.palette = option.palette;
                QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p);
            } else if (!(col->editor->isVisible() && col->editor->parentWidget() == m_grid->viewport()
                         && m_grid->currentIndex() == index)) {
                paintEditor(p, option.rect, col->editor, value);
            }
        } else if (col->checkMark) {
            p->fillRect(option.rect, clear);
            // A check mark, 8 points larger than the cell font, is drawn for any value that is not
            // blank.
            if (!value.toString().trimmed().isEmpty()) {
                QFont f = option.font;
                f.setPointSizeF(f.pointSizeF() + 8);
                p->save();
                p->setFont(f);
                p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
                p->drawText(option.rect, Qt::AlignCenter, QString(QChar(0x2714)));
                p->restore();
            }
        }
        // Outside Whole mode the cell painter still runs after the standard paint, as an overlay.
        if (m_grid->cellPainter())
            m_grid->cellPainter()(*p, option, index, *col);
    }

    static bool checkedValue(QWidget *editor, const QVariant &value)
    {
        // If the widget has a ValueChecked property, the state comes from a text comparison with
        // it; otherwise from QVariant::toBool.
        const QVariant checked = editor->property("ValueChecked");
        if (checked.isValid())
            return sameText(value, checked);
        return value.toBool();
    }

    void paintEditor(QPainter *p, const QRect &rect, QWidget *editor, const QVariant &value) const
    {
        // The shared widget briefly takes this cell's value and is then given back its own value
        // and size. Blocking its signals keeps this loan from looking like a user edit.
        const QSignalBlocker block(editor);
        const QVariant before = TqmtGrid::editorValue(editor);
        const QSize sizeBefore = editor->size();
        TqmtGrid::setEditorValue(editor, value);
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // A combo squeezed into a row is drawn by the style without its
            // frame, so that its text is not clipped.
            QStyleOptionComboBox cb;
            cb.initFrom(combo);
            cb.rect = rect;
            cb.currentText = combo->currentText();
            cb.frame = false;
            cb.editable = false;
            cb.state |= QStyle::State_Enabled;
            QStyle *style = combo->style();
            p->save();
            p->setClipRect(rect);
            style->drawComplexControl(QStyle::CC_ComboBox, &cb, p, combo);
            style->drawControl(QStyle::CE_ComboBoxLabel, &cb, p, combo);
            p->restore();
        } else {
            // Rendered into a picture first: rendering straight into the
            // painter of the viewport being painted is deferred by Qt and
            // would show the value of a later cell.
            editor->resize(rect.size());
            QPixmap picture(rect.size());
            picture.fill(Qt::transparent);
            editor->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
            p->drawPixmap(rect.topLeft(), picture);
            editor->resize(sizeBefore);
        }
        TqmtGrid::setEditorValue(editor, before);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const TqmtColumn *col = column(index);
        // Checkbox columns get no editor widget. A click toggles them instead, through
        // toggleCheckCell.
        if (!col || !col->hasEditor || !col->editor || TqmtGrid::isCheckBoxEditor(col->editor))
            return nullptr;
        QWidget *editor = col->editor;
        // The one shared widget per column moves into the viewport. unbindEditors later returns it
        // to its first parent.
        editor->setParent(parent);
        editor->setAutoFillBackground(true);
        // The same widget is handed out for every cell of its column, so it is connected only
        // once. A combo activation or a checkbox click commits at once, without leaving the cell.
        if (!m_connected.contains(editor)) {
            m_connected.insert(editor);
            // createEditor is const, but commitData has to be emitted from a non-const delegate.
            auto *self = const_cast<GridDelegate *>(this);
            if (auto *combo = qobject_cast<QComboBox *>(editor))
                connect(combo, &QComboBox::activated, self, [self, editor] { emit self->commitData(editor); });
            else if (auto *box = qobject_cast<QCheckBox *>(editor))
                connect(box, &QCheckBox::clicked, self, [self, editor] { emit self->commitData(editor); });
        }
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QSignalBlocker block(editor);
        TqmtGrid::setEditorValue(editor, index.data(GridModel::RawValueRole));
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The value written is the one editorValue reads, for example a checkbox's ValueChecked or
        // ValueUnChecked text.
        model->setData(index, TqmtGrid::editorValue(editor), Qt::EditRole);
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        editor->setGeometry(option.rect);
    }

    // The editors belong to the grid's owner: never delete them.
    void destroyEditor(QWidget *editor, const QModelIndex &) const override { editor->hide(); }

private:
    TqmtGrid *m_grid;
    mutable QSet<QWidget *> m_connected;
};

} // namespace

TqmtGrid::TqmtGrid(QWidget *parent, QWidget *owner)
    : QTableView(parent), m_owner(owner), m_header(new GridHeaderView(this)), m_model(new GridModel(this))
{
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // With CurrentChanged, an editor opens as soon as a cell becomes current.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row has the fixed height rowHeight. openStatement also uses it to size its first
    // fetch.
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setMinimumSectionSize(rowHeight);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    connect(this, &QAbstractItemView::clicked, this, &TqmtGrid::onClicked);
}

TqmtGrid::~TqmtGrid()
{
    // The borrowed editors go back to the owner before the grid dies.
    unbindEditors();
}

int TqmtGrid::columnWidthPixels(int widthUnits) const
{
    // Widths are counted in units of the width of "a.": 10 units at 8 pixels give 80 pixels.
    return widthUnits * fontMetrics().horizontalAdvance(QStringLiteral("a."));
}

void TqmtGrid::unbindEditors()
{
    for (TqmtColumn &c : m_columns) {
        if (!c.editor)
            continue;
        c.editor->hide();
        // The widget is moved back only when a home parent was recorded and the widget is not
        // already there.
        if (c.editorHomeParent && c.editor->parentWidget() != c.editorHomeParent)
            c.editor->setParent(c.editorHomeParent);
        // The field bindings are cleared so that the widget is no longer tied to the grid's
        // column.
        if (auto *combo = qobject_cast<TDBMaplistCombobox *>(c.editor.data()))
            combo->setDataField(QString());
        c.editor->setProperty("dataField", QVariant());
        c.editor = nullptr;
    }
}

void TqmtGrid::setFormat(const QString &formatStr, const QString &tagText)
{
    m_tagText = tagText;
    m_formatStr = formatStr;
    // Any open editor is closed and the current cell cleared before the widgets are taken back.
    if (state() == QAbstractItemView::EditingState && currentIndex().isValid())
        closePersistentEditor(currentIndex());
    setCurrentIndex(QModelIndex());
    unbindEditors();

    QWidget *owner = m_owner ? m_owner.data() : window();
    m_columns.clear();
    const QVector<GridColumnSpec> specs = parseGridFormat(formatStr, m_translation);
    for (const GridColumnSpec &s : specs) {
        TqmtColumn c;
        // The parsed spec fields are copied into the column's spec part. Editor binding is added
        // after that.
        static_cast<GridColumnSpec &>(c) = s;
        if (c.hasEditor && owner) {
            auto *editor = owner->findChild<QWidget *>(c.editorName);
            // The search covers all of the owner's descendants. A match that is the grid itself is
            // not used as an editor.
            if (editor && editor != this) {
                c.editor = editor;
                c.editorHomeParent = editor->parentWidget();
                editor->setProperty("dataField", c.fieldName);
            }
        }
        m_columns.append(c);
    }
    m_model->setColumns(specs);
    m_header->setColumns(specs);
    for (int i = 0; i < m_columns.size(); ++i)
        setColumnWidth(i, columnWidthPixels(m_columns.at(i).widthUnits));
    for (TqmtColumn &c : m_columns)
        if (c.editor)
            c.editor->hide();
    m_formatted = true;
}

void TqmtGrid::setRowSource(std::unique_ptr<RowSource> source)
{
    m_model->setSource(std::move(source));
    // The format's widths are applied again after the source change.
    for (int i = 0; i < m_columns.size(); ++i)
        setColumnWidth(i, columnWidthPixels(m_columns.at(i).widthUnits));
    // The first row becomes current when there are rows. The signal is emitted in every case, so
    // listeners always learn of the new source.
    if (m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(0, 0));
    emit currentRowChanged(currentRow());
}

bool TqmtGrid::openQuery(const QSqlDatabase &db, const QString &sql, QString *error)
{
    auto source = std::make_unique<SqlQueryRowSource>(db, sql);
    // On failure the previous source stays in place. The error text is returned only when a
    // pointer was given.
    if (!source->isOpen()) {
        if (error)
            *error = source->lastError();
        return false;
    }
    setRowSource(std::move(source));
    return true;
}

bool TqmtGrid::openStatement(Database *db, const QString &jetSql, QString *error)
{
    auto source = std::make_unique<StatementRowSource>(db, jetSql);
    // The rows of about two screens now, the rest as the grid scrolls; a
    // statement that stops on an error is no list.
    if (source->isOpen())
        source->fetchMore(qBound(32, 2 * viewport()->height() / rowHeight, m_model->batchSize()));
    if (!source->isOpen() || !source->lastError().isEmpty()) {
        if (error)
            *error = source->lastError();
        return false;
    }
    setRowSource(std::move(source));
    return true;
}

void TqmtGrid::setQuery(Query *query)
{
    // A null query clears the source and leaves the grid empty.
    setRowSource(query ? std::make_unique<QueryRowSource>(query) : nullptr);
}

int TqmtGrid::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

QVariant TqmtGrid::fieldValue(const QString &field) const
{
    return fieldValue(currentRow(), field);
}

QVariant TqmtGrid::fieldValue(int row, const QString &field) const
{
    return m_model->fieldValue(row, field);
}

void TqmtGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // The source follows row changes only, so that its current row matches the grid. Moving
    // between columns changes nothing.
    if (current.row() != previous.row() && m_model->source())
        m_model->source()->setCurrentRow(current.row());
    if (current.row() != previous.row())
        emit currentRowChanged(current.isValid() ? current.row() : -1);
}

bool TqmtGrid::isCheckBoxEditor(const QWidget *editor)
{
    // The class name is checked, in upper case, for "CHECKBOX", so any class with that word in its
    // name counts.
    return editor && QString::fromLatin1(editor->metaObject()->className()).toUpper().contains(
                         QLatin1String("CHECKBOX"));
}

bool TqmtGrid::toggleCheckCell(const QModelIndex &index)
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return false;
    const TqmtColumn &c = m_columns.at(index.column());
    if (!c.editor)
        return false;
    const QVariant checked = c.editor->property("ValueChecked");
    const QVariant unchecked = c.editor->property("ValueUnChecked");
    // Only editors with both properties toggle. A value that matches neither is left alone, and
    // the call returns false.
    if (!checked.isValid() || !unchecked.isValid())
        return false;
    const QVariant value = index.data(GridModel::RawValueRole);
    if (sameText(value, checked))
        return m_model->setData(index, unchecked, Qt::EditRole);
    if (sameText(value, unchecked))
        return m_model->setData(index, checked, Qt::EditRole);
    return false;
}

void TqmtGrid::onClicked(const QModelIndex &index)
{
    // Every click tries a toggle, which returns at once for columns that do not qualify.
    toggleCheckCell(index);
}

void TqmtGrid::setEditorValue(QWidget *editor, const QVariant &value)
{
    // The maplist combo is tested before the QComboBox branch, so it gets its stored-text
    // handling.
    if (auto *map = qobject_cast<TDBMaplistCombobox *>(editor)) {
        map->setStoredText(value.toString());
    } else if (auto *box = qobject_cast<QCheckBox *>(editor)) {
        const QVariant checked = box->property("ValueChecked");
        box->setChecked(checked.isValid() ? sameText(value, checked) : value.toBool());
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // Text that is not in the list gives index -1 and clears the selection. An editable combo
        // still shows the text.
        combo->setCurrentIndex(combo->findText(value.toString()));
        if (combo->isEditable())
            combo->setEditText(value.toString());
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setText(value.toString());
    } else if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
        // A value that is not a number sets 0.
        spin->setValue(value.toInt());
    } else if (auto *label = qobject_cast<QLabel *>(editor)) {
        label->setText(value.toString());
    }
}

QVariant TqmtGrid::editorValue(QWidget *editor)
{
    // This mirrors setEditorValue branch by branch. An unknown widget gives an invalid QVariant.
    if (auto *map = qobject_cast<TDBMaplistCombobox *>(editor))
        return map->storedText();
    if (auto *box = qobject_cast<QCheckBox *>(editor)) {
        const QVariant v = box->property(box->isChecked() ? "ValueChecked" : "ValueUnChecked");
        // A checkbox returns its ValueChecked or ValueUnChecked property when that property is
        // set, and otherwise its checked state as a bool.
        return v.isValid() ? v : QVariant(box->isChecked());
    }
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        return combo->currentText();
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        return line->text();
    if (auto *spin = qobject_cast<QSpinBox *>(editor))
        return spin->value();
    if (auto *label = qobject_cast<QLabel *>(editor))
        return label->text();
    return {};
}

} // namespace tavrex
