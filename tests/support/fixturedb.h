// A reference database for one test: an empty file with the full schema in a
// temporary folder, into which the test inserts just the rows it needs.
//
//   FixtureDb db;
//   db.insert("GY_GYOGYSZER", {{"QMT_ID", "5000000000001"}, {"GY_NEV", "Waron 5 mg tabletta"}});
//   openDatabase(db.path());
//
// The file lies at <folder>/data/qmt20261201.mdb, so a test may also use
// folder() as the program folder. Its text columns use the collation named in
// tools/sampledb/schema.sql; whoever opens the file must register it.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <utility>

struct sqlite3;

namespace tavrex {

class FixtureDb
{
public:
    using Row = QList<std::pair<QString, QVariant>>;

    // fileName is the database file's name inside <folder>/data/.
    explicit FixtureDb(const QString &fileName = QStringLiteral("qmt20261201.mdb"));
    ~FixtureDb();
    FixtureDb(const FixtureDb &) = delete;
    FixtureDb &operator=(const FixtureDb &) = delete;

    bool isValid() const { return m_db != nullptr; }
    QString error() const { return m_error; }

    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

    // One row: column name and value pairs. A null QVariant is NULL, integers
    // stay integers, everything else is text. Returns false (and sets error())
    // when SQLite refuses the row.
    bool insert(const QString &table, const Row &values);
    // Many rows with the same columns.
    bool insertRows(const QString &table, const QStringList &columns, const QList<QVariantList> &rows);
    // Any statement, e.g. to drop a table for a failure case.
    bool exec(const QString &sql);

    // Closes the builder's own connection (the file stays).
    void close();

    static QString schemaPath();
    static QString collationName();

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_error;
    sqlite3 *m_db = nullptr;
};

} // namespace tavrex
