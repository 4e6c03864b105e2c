// Builds the content of the sample reference database: the small realistic
// sample, or with Options::large the benchmark database of the same shape.
#pragma once

#include "rng.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;

namespace tavrex::sampledb {

class Inserter;

class Generator
{
public:
    struct Options
    {
        QString dataDir;          // tools/sampledb/data
        bool large = false;
        quint64 seed = 20261201;
        QString version;          // "2026.12.01"
    };

    Generator(sqlite3 *db, Options options);

    // Fills every table of the reference database (schema already created).
    void run();
    // Fills the two tables of the local SPC database for the packs' SPC ids.
    void writeSpcDatabase(sqlite3 *spcDb) const;

    // Row counts of the main tables, for the log line of the tool.
    QMap<QString, qint64> counts() const { return m_counts; }

private:
    struct Form
    {
        QString name;
        QStringList strengths;
        QString packAtc;
    };
    struct Ingredient
    {
        QString atc, code, name, rend, terh, szopt, gepek, wada, excipient, control;
        QList<Form> forms;
        bool synthetic = false;
    };
    struct Combo
    {
        QString code, atc, form;
        QStringList components;   // ingredient codes
        QStringList strengths;
    };
    struct Pack
    {
        QString qmtId, ttt, name, brand, strength, form, kisz, hatonev, atc, qmthatkod;
        QString admFi, admInt, ogyi, alkId, maker, rend, terh, szopt, gepek, wada;
        QString excipient, control;
        QStringList codeLines;    // ingredient codes (combination components)
        bool cancelled = false;
        bool firstOfIngredient = false;
        bool subsidised = false;
        QStringList eu90Lines, eu100Lines;
        QString equivalenceKey;
        QList<int> points;        // indexes into m_points
    };
    struct Eligibility
    {
        int specialtyCode, place, entitlement, months;
    };
    struct Point
    {
        int id = 0;
        QString rendId, kod, title;
        QStringList atcPrefixes, bnos;
        QList<Eligibility> eligibility;
    };
    struct Interaction
    {
        QString code1, code2, mode;
        QVariant level;
        int text = 0, literature = 0, id = 0;
    };
    struct Bno
    {
        QString code, name, frequent;
        QStringList synonyms, atcPrefixes;
    };

    QString dataFile(const QString &name) const;
    void count(const QString &table, qint64 n) { m_counts[table] += n; }

    // generator.cpp
    void loadIngredients();
    void makeSyntheticIngredients();
    void loadInteractions();
    void makeSyntheticInteractions();
    void makePacks();
    void addPack(Pack pack);
    void assignSubsidyPoints();
    void writeDictionaries();
    void writeIngredientCodes();
    void writeInteractions();
    void writePacks();
    void writeDrugSearchWords();
    void writeInfo();

    // knowledge.cpp
    void loadPoints();
    void writeLegislation();
    void writeSpecialtiesAndDoctors();
    void loadBnos();
    void writeDiagnoses();
    // The benchmark database: diagnoses on the scale of the real list.
    void writeLargeBnoList(Inserter &bno, const QSet<QString> &taken);
    void writeAids();
    void writeCatalogue();
    void writeCourses();
    void writeAdverts();

    sqlite3 *m_db;
    Options m_options;
    Rng m_rng;
    QMap<QString, qint64> m_counts;

    QList<Ingredient> m_ingredients;
    QHash<QString, QString> m_groupNames;        // group code -> name
    QHash<QString, QString> m_codeByAtc;         // ATC -> ingredient code
    QList<Combo> m_combos;
    QList<Interaction> m_interactions;
    QList<Pack> m_packs;
    QSet<QString> m_usedTtt;
    QList<Point> m_points;
    QList<Bno> m_bnos;
    QHash<int, int> m_specialtyIdByCode;
    QStringList m_aidNames;
    QList<QPair<QString, QString>> m_aidGroups;  // ISO prefix, name
};

} // namespace tavrex::sampledb
