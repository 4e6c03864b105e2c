// tavrex-cli search [--db PATH] [--json] TEXT
//
// Prints the type-ahead entries for TEXT (NEV, TIPUS, KERESO, tab-separated),
// then presses Enter as the drug window does and prints QMT_ID, GY_NEV and
// GY_KISZ of every listed pack, then "packs=N". With --json the same as one
// document, which also holds the suggestions offered when TEXT has no
// entry.
#include "app/cli/clisearch.h"

#include "app/cli/clicommon.h"
#include "core/database.h"
#include "drugs/drugsearch.h"

#include <QJsonArray>
#include <QTextStream>

namespace tavrex {

namespace {

// The first of the named columns the list has (the aid list names its
// columns its own way).
QString column(const Query &q, int row, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const int index = q.fieldIndex(QString::fromLatin1(name));
        if (index >= 0)
            return q.value(row, index).toString();
    }
    return {};
}

} // namespace

int cliSearch(const CliArgs &args)
{
    Database db;
    int rc = 0;
    if (!cliOpenReference(db, args.value("db"), {QStringLiteral("DICT_GYOGYSZERKERESO"), QStringLiteral("GY_GYOGYSZER")},
                          &rc))
        return rc;

    DrugSearch search(&db);
    QString typeAheadError;
    DrugSearch::Hooks hooks;
    hooks.typeAheadError = [&typeAheadError](const QString &e) { typeAheadError = e; };
    search.setHooks(hooks);

    const QString text = args.positional.value(0);
    search.setSearchText(text);
    if (!typeAheadError.isEmpty())
        return cliFail(typeAheadError);
    const QList<TypeAheadEntry> entries = search.typeAheadEntries();
    // No entry: what the window's "Erre gondolt?" offers, from the dictionary
    // in memory and the index of its names (read only when needed).
    if (entries.isEmpty() && !text.trimmed().isEmpty() && search.useTypeAheadIndex(true))
        search.setSearchText(text);
    const QList<TypeAheadEntry> suggestions = search.suggestions();
    const QList<int> edits = search.suggestionEdits();

    search.acceptTypeAheadItem();
    if (!typeAheadError.isEmpty())
        return cliFail(typeAheadError);
    if (!search.lastError().isEmpty())
        return cliFail(search.lastError());
    const Query &q = search.qGy();
    const int packs = q.isOpen() ? q.recordCount() : 0;

    if (args.has("json")) {
        QJsonArray typeAhead;
        for (const TypeAheadEntry &e : entries)
            typeAhead.append(QJsonObject{{QStringLiteral("name"), e.name},
                                         {QStringLiteral("type"), e.itemType},
                                         {QStringLiteral("key"), e.key}});
        QJsonArray suggested;
        for (qsizetype i = 0; i < suggestions.size(); ++i)
            suggested.append(QJsonObject{{QStringLiteral("name"), suggestions[i].name},
                                         {QStringLiteral("type"), suggestions[i].itemType},
                                         {QStringLiteral("key"), suggestions[i].key},
                                         {QStringLiteral("edits"), edits.value(i)}});
        QJsonArray list;
        for (int row = 0; row < packs; ++row)
            list.append(QJsonObject{{QStringLiteral("qmtId"), column(q, row, {"QMT_ID"})},
                                    {QStringLiteral("name"), column(q, row, {"GY_NEV", "NEV"})},
                                    {QStringLiteral("pack"), column(q, row, {"GY_KISZ", "GYSE_KISZ"})}});
        cliWriteJson({{QStringLiteral("text"), text},
                      {QStringLiteral("typeAhead"), typeAhead},
                      {QStringLiteral("suggestions"), suggested},
                      {QStringLiteral("packs"), list},
                      {QStringLiteral("packCount"), packs}});
        return 0;
    }
    QTextStream out(stdout);
    for (const TypeAheadEntry &e : entries)
        out << cliField(e.name) << '\t' << e.itemType << '\t' << cliField(e.key) << '\n';
    for (int row = 0; row < packs; ++row)
        out << cliField(column(q, row, {"QMT_ID"})) << '\t' << cliField(column(q, row, {"GY_NEV", "NEV"})) << '\t'
            << cliField(column(q, row, {"GY_KISZ", "GYSE_KISZ"})) << '\n';
    out << "packs=" << packs << '\n';
    return 0;
}

} // namespace tavrex
