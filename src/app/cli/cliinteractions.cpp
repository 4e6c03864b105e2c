/*
 * Runs the interactions and drug-interactions commands against the reference database and turns
 * interaction results into JSON. Both commands open the database through cliOpenReference with the
 * tables from referenceTables, then print either text lines through cliText or cliField, or one
 * JSON object through cliWriteJson. interactionEntryJson splits a result entry into named fields,
 * and interactionCheckJson wraps all entries with the check's summary values and, when given, the
 * trace.
 */
#include "app/cli/cliinteractions.h"

#include "app/cli/clicommon.h"

#include <QJsonArray>
#include <QTextStream>

namespace tavrex {

namespace {

// The list is a function-local static built on the first call, and a reference to it is returned.
const QStringList &referenceTables()
{
    static const QStringList tables = {QStringLiteral("GY_GYOGYSZER"), QStringLiteral("INTERAKCIO")};
    return tables;
}

} // namespace

QJsonObject interactionEntryJson(const QString &entry)
{
    // "005_<code1>-<code2>=I\tf1\tf2..." (the level may be negative: "-004_...").
    const QStringList fields = entry.split(QLatin1Char('\t'));
    const QString head = fields.value(0);
    // The search starts at index 1, so the level before the underscore has at least one character;
    // the last '=' marks the kind. For example, "005_A-B=I" gives level 5, pair "A-B" and kind
    // "I", and "-004_X-Y=P" gives level -4.
    const qsizetype underscore = head.indexOf(QLatin1Char('_'), 1);
    const qsizetype equals = head.lastIndexOf(QLatin1Char('='));
    QJsonObject o{{QStringLiteral("entry"), entry}};
    // Without an underscore, or with the '=' before it, only the raw entry is kept.
    if (underscore < 0 || equals < underscore)
        return o;
    o.insert(QStringLiteral("level"), head.left(underscore).toInt());
    o.insert(QStringLiteral("pair"), head.mid(underscore + 1, equals - underscore - 1));
    const QString kind = head.mid(equals + 1);
    o.insert(QStringLiteral("kind"), kind);
    static const char *const interactionNames[] = {"ingredient1", "ingredient2", "textId",
                                                   "literatureId", "interactionId", "corrected"};
    static const char *const parallelNames[] = {"direction", "effectKind", "ingredientPairs"};
    const bool interaction = kind == QLatin1String("I");
    const qsizetype named = interaction ? 6 : kind == QLatin1String("P") ? 3 : 0;
    for (qsizetype i = 0; i < named && i + 1 < fields.size(); ++i)
        o.insert(QString::fromLatin1(interaction ? interactionNames[i] : parallelNames[i]), fields[i + 1]);
    return o;
}

QJsonObject interactionCheckJson(const InteractionCheck &check, const InteractionTrace *trace)
{
    QJsonArray results;
    for (const QString &entry : check.results)
        results.append(interactionEntryJson(entry));
    QJsonObject o{{QStringLiteral("results"), results},
                  {QStringLiteral("min"), check.minLevel},
                  {QStringLiteral("qmtId1"), check.qmtId1},
                  {QStringLiteral("qmtId2"), check.qmtId2},
                  {QStringLiteral("literature"), check.literature}};
    if (trace)
        o.insert(QStringLiteral("trace"), QJsonArray::fromStringList(trace->lines()));
    return o;
}

int cliInteractions(const CliArgs &args)
{
    Database db;
    int rc = 0;
    if (!cliOpenReference(db, args.value("db"), referenceTables(), &rc))
        return rc;
    InteractionEngine engine(&db);
    const InteractionCheck check = engine.getInteractions(args.positional);
    // The trace pointer refers into the engine, so it is valid only while the engine lives; it is
    // null without --trace.
    const InteractionTrace *trace = args.has("trace") ? &engine.trace() : nullptr;
    if (args.has("json")) {
        cliWriteJson(interactionCheckJson(check, trace));
        return 0;
    }
    QTextStream out(stdout);
    for (const QString &line : interactionCheckLines(check, trace))
        out << cliText(line) << '\n';
    return 0;
}

int cliDrugInteractions(const CliArgs &args)
{
    Database db;
    int rc = 0;
    if (!cliOpenReference(db, args.value("db"), referenceTables(), &rc))
        return rc;
    const QString code = args.positional.value(0);
    InteractionEngine engine(&db);
    DrugInteractions result = engine.drugInteractions(code);
    // A failed query is reported through cliFail and exits with 1.
    if (result.status == DrugInteractions::Failed)
        return cliFail(result.error);
    const bool json = args.has("json");
    QTextStream out(stdout);
    if (result.status == DrugInteractions::NotInDrugMaster) {
        if (json)
            cliWriteJson({{QStringLiteral("code"), code},
                          {QStringLiteral("found"), false},
                          {QStringLiteral("message"), result.message}});
        else
            out << cliText(result.message) << '\n';
        // A code not found in the drug master also exits with 1, after its message is printed as
        // JSON or text.
        return 1;
    }
    QJsonArray list;
    // q is a reference to result.rows, so the loop moves the result's own query forward row by
    // row.
    for (Query &q = result.rows; !q.eof(); q.next()) {
        const QVariant level = q.value(QStringLiteral("INT_SZINT"));
        const QVariant ingredient = q.value(QStringLiteral("qmthatuj"));
        const QVariant name = q.value(QStringLiteral("QMTHATNEV"));
        if (json)
            list.append(QJsonObject{{QStringLiteral("level"), cliJsonValue(level)},
                                    {QStringLiteral("ingredientCode"), cliJsonValue(ingredient)},
                                    {QStringLiteral("ingredientName"), cliJsonValue(name)}});
        else
            out << cliField(level) << '\t' << cliField(ingredient) << '\t' << cliField(name) << '\n';
    }
    // JSON is written once after all rows, while text was already printed row by row.
    if (json)
        cliWriteJson({{QStringLiteral("code"), code},
                      {QStringLiteral("found"), true},
                      {QStringLiteral("interactions"), list}});
    return 0;
}

} // namespace tavrex
