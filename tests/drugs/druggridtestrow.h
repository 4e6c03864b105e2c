#pragma once
// A model row for the drug grid's rules: field values by column name.
#include "drugs/druggridrules.h"

#include <QHash>

namespace tavrex {

class TestRow : public DrugRowValues {
public:
    TestRow(std::initializer_list<std::pair<const char *, const char *>> values = {})
    {
        for (const auto &v : values)
            set(v.first, QString::fromUtf8(v.second));
    }
    TestRow &set(const char *field, const QString &value)
    {
        m_values.insert(QString::fromLatin1(field).toUpper(), value);
        return *this;
    }
    QString value(RowField f) const override { return m_values.value(rowFieldName(f)); }
    QString field(const char *name) const { return m_values.value(QString::fromLatin1(name)); }

private:
    QHash<QString, QString> m_values;
};

} // namespace tavrex
