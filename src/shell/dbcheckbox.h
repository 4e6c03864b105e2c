#pragma once
// A check box that edits a field holding one of two texts (ValueChecked,
// ValueUnChecked), used as an in-place editor of the data grid.
#include <QCheckBox>

namespace tavrex {

class TDBCheckBox : public QCheckBox {
    Q_OBJECT
    Q_PROPERTY(QString ValueChecked READ valueChecked WRITE setValueChecked)
    Q_PROPERTY(QString ValueUnChecked READ valueUnChecked WRITE setValueUnChecked)
public:
    explicit TDBCheckBox(QWidget *parent = nullptr) : QCheckBox(parent) {}
    QString valueChecked() const { return m_checked; }
    void setValueChecked(const QString &v) { m_checked = v; }
    QString valueUnChecked() const { return m_unchecked; }
    void setValueUnChecked(const QString &v) { m_unchecked = v; }

private:
    QString m_checked = QStringLiteral("True");
    QString m_unchecked = QStringLiteral("False");
};

} // namespace tavrex
