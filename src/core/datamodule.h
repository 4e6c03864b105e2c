#pragma once
// The data module: the one shared connection to the reference database,
// the choice of the monthly file, and the small query utilities the windows
// share.
#include "core/database.h"
#include "core/jetimport.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace tavrex {

// The reference database's password. Neither the SQLite layer nor the Jet
// importer needs it to read a file; it is kept for the file format's sake and
// is never written to the diary or shown.
QString databasePassword();

// Newest-file rule: among the "qmt*.mdb" names in dataDir (sorted without
// regard to case), the last whose digits begin with today's "yyyyMM";
// without one the last name; empty when there is none. Returns the name.
QString chooseDatabaseFile(const QString &dataDir, const QDate &today);
// The same rule over the names of dataFolders() (the program's data/ and the
// user's) together; a name in both stands for the user's copy. The chosen
// file's path, or empty.
QString newestDatabasePath(const QDate &today = QDate::currentDate());
// "YYYY.MM.DD" from the digits of a file name ("qmt.mdb" gives "..").
QString databaseVersionOf(const QString &fileName);

// Opens a database file of either format: an SQLite file as it is, a Jet
// file through its SQLite cache under tempDir() (imported when needed).
bool openDatabaseFile(Database &db, const QString &path, Database::Access access, QString *error,
                      const JetImportProgress &progress = {});

class Tdm {
public:
    struct Callbacks {
        // A plain message box with the error text.
        std::function<void(const QString &)> message;
        // The application's standard error box.
        std::function<void(const QString &)> errorBox;
        // Progress of a Jet import (a window shows it).
        JetImportProgress importProgress;
    };

    // Runs the opening sequence: chooses the file, connects (twice when the
    // first attempt fails), reports start-up progress five times. Writing is
    // allowed only with writable (the data editor modes).
    explicit Tdm(const Callbacks &callbacks = {}, bool writable = false,
                 const QDate &today = QDate::currentDate());
    ~Tdm();

    // The instance created at start (nullptr before and after).
    static Tdm *instance();

    // Closes and opens the connection again (after the editors' updates).
    bool reconnect();

    Database acQmt;
    QString databasePath;    // the chosen file; empty when none
    QString databaseVersion; // "YYYY.MM.DD"

private:
    bool connect(QString *error);
    Callbacks m_callbacks;
    bool m_writable;
};

// The database version of the running program ("" before the data module).
QString databaseVersion();
// The shared connection (nullptr before the data module).
Database *sharedConnection();

// Display texts and values for a key/value combo.
struct KeyValueList {
    QStringList items;
    QStringList values;
    void clear()
    {
        items.clear();
        values.clear();
    }
};

// Clears list, runs sql and appends every row's textField and valueField as
// text. An error goes to the diary ("FillMapComboSQL > " + message); rows
// added before it stay. With no db the shared connection is used.
bool FillMapComboSQL(KeyValueList &list, const QString &sql, const QString &textField,
                     const QString &valueField, Database *db = nullptr);

// Clears list and adds fieldName of every row of query, then returns to the
// row that was current. Errors go to the diary
// ("getDBFieldsToList (" + fieldName + ") > " + message).
bool getDBFieldsToList(Query &query, const QString &fieldName, QStringList &list);

// Items joined with separator; quoted puts each in single quotes (inner
// quotes doubled), and an empty list quoted gives "''".
QString joinList(const QStringList &list, const QString &separator, bool quoted);

// getDBFieldsToList followed by joinList: the value list of an IN (...).
QString joinFieldValues(Query &query, const QString &fieldName, const QString &separator, bool quoted);

} // namespace tavrex
