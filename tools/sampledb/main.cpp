// sampledb: builds the sample reference database (or, with --large, the
// benchmark database) from schema.sql and the data files beside it.
//
//   sampledb --schema schema.sql --data data --out bin/data/qmt20261201.mdb
//            [--spc-schema spc-schema.sql --spc-out bin/data/Alkel_htm_AlkID.mdb]
//            [--large] [--seed N] [--collation NAME]
//   sampledb --schema schema.sql --patient-log LOG --from DB [--register REG]
//            [--patients N] [--prescriptions N] [--seed N]
//     makes a patient-traffic log (and TAJ register) against the database DB
#include "generator.h"
#include "inserter.h"
#include "patientlog.h"
#include "schemafile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <sqlite3.h>

using namespace tavrex::sampledb;

namespace {

// Every message goes to stderr with a "sampledb:" prefix, so stdout stays empty.
void say(const QString &text)
{
    std::fprintf(stderr, "sampledb: %s\n", qPrintable(text));
}

// Creates a fresh file at a temporary name beside target, with the schema.
sqlite3 *openNew(const QString &path, const SchemaText &schema, bool tablesOnly)
{
    // Removing the file first keeps a .part left by an earlier failed run from carrying its old
    // tables or rows into this build.
    QFile::remove(path);
    sqlite3 *db = nullptr;
    // sqlite3_open can return a handle even when it fails, so the error text is read from that
    // handle before it is closed.
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw GeneratorError{QStringLiteral("cannot create %1: %2").arg(path, message)};
    }
    // Turning off the journal and syncing makes loading faster but leaves no crash recovery; this
    // only affects the temporary .part file, which is renamed over the target after finish()
    // completes.
    exec(db, QStringLiteral("PRAGMA journal_mode=OFF"));
    exec(db, QStringLiteral("PRAGMA synchronous=OFF"));
    // page_size only takes effect if it is set before the first table creates the database pages,
    // so it must stay ahead of the schema statements.
    exec(db, QStringLiteral("PRAGMA page_size=4096"));
    // The schema's TEXT columns name this collation, and SQLite refuses CREATE TABLE for a
    // collation that is not registered on the connection, so registration must come first.
    if (!registerTextCollation(db, schema.collation))
        throw GeneratorError{QStringLiteral("cannot register collation ") + schema.collation};
    QString error;
    // With tablesOnly set, only tables (and triggers) are created now and indexes wait for
    // finish(), so bulk inserts do not maintain indexes row by row; both callers pass true.
    if (!execAll(db, schema.tables, &error) || (!tablesOnly && !execAll(db, schema.indexes, &error)))
        throw GeneratorError{error};
    return db;
}

// Builds the deferred indexes on the loaded data, then ANALYZE gathers planner statistics and
// VACUUM compacts the file before the handle is closed.
void finish(sqlite3 *db, const SchemaText &schema)
{
    QString error;
    if (!execAll(db, schema.indexes, &error))
        throw GeneratorError{error};
    exec(db, QStringLiteral("ANALYZE"));
    exec(db, QStringLiteral("VACUUM"));
    sqlite3_close(db);
}

// QFile::rename fails when the destination exists, so any old target is removed first.
void moveInto(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::rename(from, to))
        throw GeneratorError{QStringLiteral("cannot move %1 to %2").arg(from, to)};
}

} // namespace

// Runs in one of two modes: --patient-log writes a traffic log from an existing database;
// otherwise the reference database (and optionally the SPC file) is built.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Builds the Tavrex sample reference database."));
    parser.addHelpOption();
    const QCommandLineOption schemaOpt(QStringLiteral("schema"), QStringLiteral("Schema file."), QStringLiteral("file"));
    const QCommandLineOption dataOpt(QStringLiteral("data"), QStringLiteral("Folder of the data files."), QStringLiteral("dir"));
    const QCommandLineOption outOpt(QStringLiteral("out"), QStringLiteral("Database file to write."), QStringLiteral("file"));
    const QCommandLineOption spcSchemaOpt(QStringLiteral("spc-schema"), QStringLiteral("Schema of the local SPC file."), QStringLiteral("file"));
    const QCommandLineOption spcOutOpt(QStringLiteral("spc-out"), QStringLiteral("Local SPC database file to write."), QStringLiteral("file"));
    const QCommandLineOption largeOpt(QStringLiteral("large"), QStringLiteral("Build the large benchmark database."));
    const QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("Seed of the generator."), QStringLiteral("n"), QStringLiteral("20261201"));
    const QCommandLineOption collationOpt(QStringLiteral("collation"), QStringLiteral("Collation name instead of the schema's."), QStringLiteral("name"));
    const QCommandLineOption logOpt(QStringLiteral("patient-log"), QStringLiteral("Patient-traffic log to write."), QStringLiteral("file"));
    const QCommandLineOption registerOpt(QStringLiteral("register"), QStringLiteral("TAJ register report to write with the log."), QStringLiteral("file"));
    const QCommandLineOption fromOpt(QStringLiteral("from"), QStringLiteral("Reference database the log prescribes from."), QStringLiteral("file"));
    const QCommandLineOption patientsOpt(QStringLiteral("patients"), QStringLiteral("Patients in the log."), QStringLiteral("n"), QStringLiteral("50000"));
    const QCommandLineOption prescriptionsOpt(QStringLiteral("prescriptions"), QStringLiteral("Prescription lines in the log (about)."), QStringLiteral("n"), QStringLiteral("250000"));
    parser.addOptions({schemaOpt, dataOpt, outOpt, spcSchemaOpt, spcOutOpt, largeOpt, seedOpt, collationOpt, logOpt,
                       registerOpt, fromOpt, patientsOpt, prescriptionsOpt});
    parser.process(app);
    // The log mode takes precedence; --data and --out are ignored when --patient-log is given.
    if (parser.isSet(logOpt)) {
        if (!parser.isSet(fromOpt) || !parser.isSet(schemaOpt)) {
            say(QStringLiteral("--patient-log needs --from and --schema"));
            // Exit code 2 means bad arguments; 1 means the work itself failed.
            return 2;
        }
        try {
            // The schema is read here only for its collation name, so the log writer can register
            // it on the read-only database.
            const SchemaText schema = loadSchema(parser.value(schemaOpt), parser.value(collationOpt));
            if (!schema.ok)
                throw GeneratorError{schema.error};
            PatientLogOptions o;
            o.database = parser.value(fromOpt);
            o.collation = schema.collation;
            o.logPath = parser.value(logOpt);
            o.registerPath = parser.value(registerOpt);
            // toInt gives 0 for text that is not a number, so "--patients abc" becomes 1 after the
            // qMax clamp.
            o.patients = qMax(1, parser.value(patientsOpt).toInt());
            o.prescriptions = qMax(1, parser.value(prescriptionsOpt).toInt());
            // A seed that does not parse becomes 0 without any warning.
            o.seed = parser.value(seedOpt).toULongLong();
            writePatientLog(o);
            say(QStringLiteral("%1 written: %2 patients").arg(o.logPath).arg(o.patients));
        } catch (const GeneratorError &e) {
            say(e.message);
            return 1;
        }
        return 0;
    }
    if (!parser.isSet(schemaOpt) || !parser.isSet(dataOpt) || !parser.isSet(outOpt)) {
        say(QStringLiteral("--schema, --data and --out are required"));
        return 2;
    }

    QElapsedTimer timer;
    timer.start();
    // Lists each temporary file as soon as it is named, so the catch block can delete any .part
    // files when the build fails.
    QStringList partFiles;   // removed again when the build fails
    try {
        const SchemaText schema = loadSchema(parser.value(schemaOpt), parser.value(collationOpt));
        if (!schema.ok)
            throw GeneratorError{schema.error};
        // An absolute path makes the .part file and the created folder match the target's folder.
        const QString out = QFileInfo(parser.value(outOpt)).absoluteFilePath();
        QDir().mkpath(QFileInfo(out).absolutePath());

        Generator::Options options;
        options.dataDir = parser.value(dataOpt);
        options.large = parser.isSet(largeOpt);
        options.seed = parser.value(seedOpt).toULongLong();
        // The version comes from the first eight digits in the output file name: "qmt20261201.mdb"
        // gives "20261201", which becomes "2026.12.01"; without eight digits captured(1) is empty
        // and the default is used.
        const QString digits = QRegularExpression(QStringLiteral("(\\d{8})")).match(QFileInfo(out).fileName()).captured(1);
        options.version = digits.size() == 8 ? digits.left(4) + QLatin1Char('.') + digits.mid(4, 2) + QLatin1Char('.') + digits.mid(6)
                                             : QStringLiteral("2026.12.01");

        const QString temp = out + QStringLiteral(".part");
        partFiles << temp;
        // Indexes are left out here and created in finish() after the generator has filled the
        // tables.
        sqlite3 *db = openNew(temp, schema, true);
        Generator generator(db, options);
        generator.run();
        {
            const auto counts = generator.counts();
            // The benchmark database promises these sizes.
            if (options.large
                && (counts.value(QStringLiteral("GY_GYOGYSZER")) < 30000
                    || counts.value(QStringLiteral("DICT_GYOGYSZERKERESO")) < 200000
                    || counts.value(QStringLiteral("INTERAKCIO")) < 70000
                    || counts.value(QStringLiteral("DICT_BNO")) < 9000))
                throw GeneratorError{QStringLiteral("the large database came out too small")};
        }
        // Finishing before the rename means the target name only ever holds a complete database.
        finish(db, schema);
        moveInto(temp, out);

        // The SPC file is built after the main database has been moved into place, so if this step
        // fails the main output stays and only the SPC .part is deleted.
        if (parser.isSet(spcOutOpt)) {
            // If --spc-schema is missing, the path is empty, so loadSchema cannot read it and the
            // build fails.
            const SchemaText spcSchema = loadSchema(parser.value(spcSchemaOpt), parser.value(collationOpt));
            if (!spcSchema.ok)
                throw GeneratorError{spcSchema.error};
            const QString spcOut = QFileInfo(parser.value(spcOutOpt)).absoluteFilePath();
            const QString spcTemp = spcOut + QStringLiteral(".part");
            partFiles << spcTemp;
            sqlite3 *spc = openNew(spcTemp, spcSchema, true);
            generator.writeSpcDatabase(spc);
            finish(spc, spcSchema);
            moveInto(spcTemp, spcOut);
        }

        const auto counts = generator.counts();
        say(QStringLiteral("%1 written in %2 ms: %3 packs, %4 search words, %5 interactions")
                .arg(out)
                .arg(timer.elapsed())
                .arg(counts.value(QStringLiteral("GY_GYOGYSZER")))
                .arg(counts.value(QStringLiteral("DICT_GYOGYSZERKERESO")))
                .arg(counts.value(QStringLiteral("INTERAKCIO"))));
    } catch (const GeneratorError &e) {
        say(e.message);
        // The main .part file has already been renamed by this point, so removing it again does
        // nothing.
        for (const QString &part : std::as_const(partFiles))
            QFile::remove(part);
        return 1;
    }
    return 0;
}
