#pragma once
// Table model of a data grid: the grid's columns over a row source, rows
// fetched lazily in batches as the view scrolls down.
#include "shell/gridformat.h"
#include "shell/rowsource.h"

#include <QAbstractTableModel>
#include <memory>

namespace tavrex {

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The value as stored (the display role gives it as text).
    static constexpr int RawValueRole = Qt::UserRole + 1;
    static constexpr int defaultBatch = 256;

    explicit GridModel(QObject *parent = nullptr);
    ~GridModel() override;

    void setColumns(const QVector<GridColumnSpec> &columns);
    const QVector<GridColumnSpec> &columns() const { return m_columns; }
    // Takes over the source (nullptr empties the grid). The first batch is fetched at once.
    void setSource(std::unique_ptr<RowSource> source);
    RowSource *source() const { return m_source.get(); }
    void setBatchSize(int rows) { m_batch = qMax(1, rows); }
    int batchSize() const { return m_batch; }

    // Value of a field (by name) in a row; invalid for an unknown field.
    QVariant fieldValue(int row, const QString &field) const;
    bool setFieldValue(int row, const QString &field, const QVariant &value);
    // Column of the grid showing a field, or -1.
    int columnOfField(const QString &field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    void mapColumns();

    QVector<GridColumnSpec> m_columns;
    QVector<int> m_sourceColumn;  // per grid column
    std::unique_ptr<RowSource> m_source;
    int m_rows = 0;
    int m_batch = defaultBatch;
};

} // namespace tavrex
