/*
 * Holds the single table of commands, options and help texts, and builds from it the argument
 * parser, the tool's help, each command's help, the manual page and the bash completion, so a
 * change to a command shows in all of them. cliCommands builds the table once as a function-local
 * static. findCliCommand and findOption search it in order and return pointers into it, which stay
 * valid for the life of the program. main looks a command up, hands its words to parseCliArgs, and
 * gets back a CliArgs of option values and positional arguments.
 */
#include "app/cli/clioptions.h"

#include "app/cli/manpage.h"
#include "core/programversion.h"

namespace tavrex {

namespace {

// Several commands share this option. Its help carries its own line break and 14-space
// indentation, the 2-space margin plus the 12-character option column of the command help, so the
// continuation line lines up under the first.
const CliOption dbOption{"db", "PATH",
                         "The database file to read (default: the newest data/qmt*.mdb of the\n"
                         "              program folder or of the user's data folder)."};
// A flag, because valueName is nullptr: the parser rejects "--json=..." and stores an empty value,
// which CliArgs::has still sees.
const CliOption jsonOption{"json", nullptr,
                           "Write one JSON document (UTF-8) instead of the tab-separated text."};

// Gives "--db PATH" for an option with a value and "--json" for a flag. The usage line, the
// command help and the manual page all use it.
QString optionSynopsis(const CliOption &o)
{
    QString s = QStringLiteral("--") + QString::fromLatin1(o.name);
    if (o.valueName)
        s += QLatin1Char(' ') + QString::fromLatin1(o.valueName);
    return s;
}

// For search this gives "tavrex-cli [--program-dir DIR] search [--db PATH] [--json] TEXT".
// serve-cds has an empty arguments string, so its line ends in a space.
QString usageLine(const CliCommand &c)
{
    QString s = QStringLiteral("tavrex-cli [--program-dir DIR] ") + QString::fromLatin1(c.name);
    for (const CliOption &o : c.options)
        s += QStringLiteral(" [") + optionSynopsis(o) + QLatin1Char(']');
    return s + QLatin1Char(' ') + QString::fromLatin1(c.arguments);
}

// Exact, case-sensitive match on the name without the leading "--". Returns a pointer into the
// command's own option vector, or nullptr.
const CliOption *findOption(const CliCommand &c, const QString &name)
{
    for (const CliOption &o : c.options)
        if (name == QLatin1String(o.name))
            return &o;
    return nullptr;
}

} // namespace

const std::vector<CliCommand> &cliCommands()
{
    // Each entry holds name, argument synopsis, minArgs, maxArgs, summary, description and
    // options. minArgs and maxArgs bound the count of positional arguments; maxArgs -1
    // (interactions) sets no upper bound, and serve-cds with 0 and 0 takes none.
    static const std::vector<CliCommand> commands = {
        {"import-jet", "FILE.mdb OUT.sqlite", 2, 2, "Import a Jet (Access) file into a new SQLite file.",
         "Copies every table of the Jet file FILE.mdb into the SQLite file OUT.sqlite, with the\n"
         "text columns collated as the program compares them. Prints \"table I/N NAME\" per table,\n"
         "then \"tables=N rows=M\". The Jet file is read by a helper process with bounded time,\n"
         "memory and output, so that a damaged file ends in an error. An existing OUT.sqlite is\n"
         "replaced only with --force; the program's own data files are never written.",
         {{"force", nullptr,
           "Replace OUT.sqlite when it exists (never one of the program's own data files)."}}},
        {"sql", "STATEMENT", 1, 1, "Run one Jet SQL statement.",
         "Runs STATEMENT (Jet SQL, as the program writes it) on the database. A statement that\n"
         "returns rows prints the column names, then one line per row, tab-separated (tab, new line\n"
         "and backslash escaped as \\t, \\n, \\\\); any other prints \"rows=N\", the rows changed.\n"
         "The file is only read (SELECT, and the scratch tables of SELECT ... INTO); --write opens\n"
         "the file named by --db for changes. Other files cannot be attached.",
         {dbOption,
          {"write", nullptr,
           "Open the --db file for writing (never one of the program's own data files,\n"
           "              whatever link or name reaches it)."}}},
        {"search", "TEXT", 1, 1, "The drug name search of the drug window.",
         "Prints the type-ahead entries for TEXT (name, type, key; tab-separated), then presses\n"
         "Enter as the drug window does and prints every listed pack (QMT id, name, pack), then\n"
         "\"packs=N\".\n"
         "When TEXT has no entry, the window offers names that match it without accents\n"
         "(edits 0) or within one or two typing errors (edits 1, 2); Enter takes only a single\n"
         "name of the first kind.\n"
         "JSON: {\"text\", \"typeAhead\": [{\"name\", \"type\", \"key\"}], \"suggestions\": [{\"name\",\n"
         "\"type\", \"key\", \"edits\"}], \"packs\": [{\"qmtId\", \"name\", \"pack\"}], \"packCount\"}.",
         {dbOption, jsonOption}},
        {"interactions", "CODE...", 1, -1, "The interaction check of a list of drugs.",
         "Checks the drugs CODE... (13-character QMT ids or TTT codes) for interactions. Prints\n"
         "every result entry (level_pair=I or =P, then tab-separated fields), then the lines\n"
         "\"min=\", \"qmtId1=\", \"qmtId2=\" and \"literature=\"; with --trace the engine's trace\n"
         "follows. Put \"--\" before codes that begin with \"-\".\n"
         "JSON: {\"results\": [{\"entry\", \"level\", \"pair\", \"kind\", ...fields}], \"min\", \"qmtId1\",\n"
         "\"qmtId2\", \"literature\"[, \"trace\"]}; an interaction (kind \"I\") names ingredient1,\n"
         "ingredient2, textId, literatureId, interactionId and corrected, a parallel effect\n"
         "(kind \"P\") direction, effectKind and ingredientPairs.",
         {dbOption, {"trace", nullptr, "Also print the engine's trace (statements and counts)."}, jsonOption}},
        {"drug-interactions", "CODE", 1, 1, "The ingredients that interact with one drug.",
         "Prints level, ingredient code and ingredient name (tab-separated) of every ingredient\n"
         "that interacts with the drug CODE (QMT id or TTT code), most severe first. A drug that\n"
         "is not in the drug master prints the program's message and exits with 1.\n"
         "JSON: {\"code\", \"found\", \"interactions\": [{\"level\", \"ingredientCode\",\n"
         "\"ingredientName\"}]} or {\"code\", \"found\": false, \"message\"}.",
         {dbOption, jsonOption}},
        {"analyse-log", "LOGFILE", 1, 1, "The interaction check of a practice's patient-traffic log.",
         "Reads the patient-traffic log LOGFILE (Windows-1250 fixed-column text, or UTF-8 with a\n"
         "byte order mark), checks every patient's prescriptions for interactions and prints one\n"
         "line per patient whose most severe level is 1 to 5, most severe first: the level (three\n"
         "digits), \"=\", the patient identifier (kind and number), a tab, the finding sentence, a tab,\n"
         "the literature reference string. The last line is \"patients=N findings=M\n"
         "contraindicated=C other=O\" (contraindicated: levels 1 to 3). With --register the lines of\n"
         "patients found in the TAJ register end with the name, birth date and file number, each\n"
         "after a tab. A file without prescription data exits with 1 and the program's warning.",
         {dbOption, {"register", "FILE", "The practice's full TAJ register report (BK_1011 lines)."}}},
        {"serve-cds", "", 0, 0, "The interaction check as a CDS Hooks service over HTTP.",
         "Answers CDS Hooks requests (FHIR R4 JSON) with the interaction check of the medicines\n"
         "ordered: GET /cds-services lists the services order-select and order-sign, POST\n"
         "/cds-services/{id} answers with cards. A medicine is a nine-digit TTT code under the TTT\n"
         "code systems of the [cds] TttCodeSystems setting, or an ATC code (http://www.whocc.no/atc).\n"
         "Logs one line per request on standard error; SIGTERM or SIGINT stop it. Binding to an\n"
         "address other than a loopback one needs --token-file. A connection idle for [cds]\n"
         "IdleTimeoutSeconds (30) is closed; beyond [cds] MaxConnections (64) open connections a new\n"
         "one is answered 503.",
         {dbOption,
          {"bind", "ADDRESS", "\n              The IP address to listen on (default: 127.0.0.1)."},
          {"port", "N", "The port to listen on (default: 8787; 0 picks a free one)."},
          {"token-file", "FILE",
           "\n              Require \"Authorization: Bearer TOKEN\", TOKEN being the file's content\n"
           "              (trimmed)."}}},
    };
    return commands;
}

// Returns null for an unknown name, which main turns into a usage error with exit status 2.
const CliCommand *findCliCommand(const QString &name)
{
    for (const CliCommand &c : cliCommands())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

bool parseCliArgs(const CliCommand &command, const QStringList &args, CliArgs *out, QString *error)
{
    *out = CliArgs();
    // Every error message begins with the command's name, for example "search: unknown option
    // --x".
    const QString prefix = QString::fromLatin1(command.name) + QStringLiteral(": ");
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // A lone "-" and any word not starting with "-" are positional arguments. After "--" every
        // word is one too, even "--help".
        if (optionsEnded || a == QLatin1String("-") || !a.startsWith(QLatin1Char('-'))) {
            out->positional << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Help wins at once: words after it, even unknown options or a wrong count of arguments,
        // are never checked.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out->help = true;
            return true;
        }
        // Single-dash words other than "-" and "-h" are not taken as short options, so "-x" fails
        // here.
        if (!a.startsWith(QLatin1String("--"))) {
            *error = prefix + QStringLiteral("unknown option ") + a;
            return false;
        }
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        // The name is what lies between "--" and the first "=". For "--db=a=b", eq is 4, the name
        // is "db" and the value (from eq + 1) is "a=b".
        const QString name = a.mid(2, eq < 0 ? -1 : eq - 2);
        const CliOption *o = findOption(command, name);
        if (!o) {
            *error = prefix + QStringLiteral("unknown option --") + name;
            return false;
        }
        // A flag stores an empty string, so has() reports it while value() gives "".
        if (!o->valueName) {
            if (eq >= 0) {
                *error = prefix + QStringLiteral("option --") + name + QStringLiteral(" takes no value");
                return false;
            }
            out->values.insert(name, QString());
            continue;
        }
        QString value;
        if (eq >= 0) {
            value = a.mid(eq + 1);
        } else if (i + 1 < args.size()) {
            // The next word is taken as the value even when it starts with "-": "--db --json"
            // makes "--json" the path.
            value = args[++i];
        } else {
            *error = prefix + QStringLiteral("option --") + name + QStringLiteral(" needs ")
                     + QString::fromLatin1(o->valueName);
            return false;
        }
        // An empty value, as in "--db=" or "--db ''", is rejected the same way as a missing one.
        if (value.isEmpty()) {
            *error = prefix + QStringLiteral("option --") + name + QStringLiteral(" needs ")
                     + QString::fromLatin1(o->valueName);
            return false;
        }
        // QHash::insert replaces, so when an option is repeated the last value wins.
        out->values.insert(name, value);
    }
    const qsizetype n = out->positional.size();
    // The message names the argument synopsis from the n-th space-separated word on. For
    // import-jet given one argument, n is 1 and it says "missing OUT.sqlite"; for interactions
    // given none, "missing CODE...".
    if (n < command.minArgs) {
        *error = prefix + QStringLiteral("missing ") + QString::fromLatin1(command.arguments).section(QLatin1Char(' '), int(n));
        return false;
    }
    // The first extra word is named: with maxArgs 1 and two arguments, that is positional[1].
    if (command.maxArgs >= 0 && n > command.maxArgs) {
        *error = prefix + QStringLiteral("unexpected argument ") + out->positional[command.maxArgs];
        return false;
    }
    return true;
}

QString cliToolHelp()
{
    QString s = QStringLiteral(
        "usage: tavrex-cli [--program-dir DIR] COMMAND [OPTIONS] ARGUMENTS...\n"
        "       tavrex-cli --help | --version | COMMAND --help\n"
        "\n"
        "The program's database layer, drug search and interaction engine from the command line,\n"
        "for scripts and for practice software.\n"
        "\n"
        "Options:\n"
        "  --program-dir DIR  The program folder whose data/ holds the database (default: the\n"
        "                     folder of tavrex-cli).\n"
        "  -h, --help         This help; after a command, the command's help.\n"
        "  --version          The version of the tool.\n"
        "\n"
        "Commands:\n");
    // A negative field width in QString::arg pads the name on the right to 19 characters, so the
    // summaries form a column after the longest name, "drug-interactions".
    for (const CliCommand &c : cliCommands())
        s += QStringLiteral("  %1%2\n").arg(QString::fromLatin1(c.name), -19).arg(QString::fromLatin1(c.summary));
    s += QStringLiteral(
        "\n"
        "Exit status: 0 on success; 1 with one line on standard error when the work fails (a\n"
        "missing or damaged database file, a failing statement); 2 with one line on standard\n"
        "error for a usage error (unknown command or option, missing argument).\n");
    return s;
}

QString cliVersionText()
{
    // The program's version followed by a line end, as --version prints it.
    return QStringLiteral("tavrex-cli ") + programVersion() + QLatin1Char('\n');
}

QString cliManPage()
{
    ManPage page;
    page.name = QStringLiteral("tavrex-cli");
    page.summary = QStringLiteral("drug search and interaction checks of Tavrex from the command line");
    page.synopsis << QStringLiteral("tavrex-cli [--program-dir DIR] COMMAND [OPTIONS] ARGUMENTS...")
                  << QStringLiteral("tavrex-cli --help | --version | COMMAND --help");
    // Text given to ManSection here is written as running prose, with no line breaks of its own.
    ManSection description{QStringLiteral("DESCRIPTION"),
                           QStringLiteral("The database layer, drug search and interaction engine of the Tavrex "
                                          "drug-information program, for scripts and for practice software. Without "
                                          "--db a command reads the reference database the program would open: the "
                                          "newest data/qmt*.mdb of the program folder or of the user's data folder "
                                          "($XDG_DATA_HOME/Tavrex/data/, where updates put new files when the program "
                                          "folder is not writable)."),
                           {}};
    ManSection options{QStringLiteral("OPTIONS"), {}, {}};
    options.items << ManItem{QStringLiteral("--program-dir DIR"),
                             QStringLiteral("The program folder whose data/ holds the database (default: the folder "
                                            "of tavrex-cli).")}
                  << ManItem{QStringLiteral("-h, --help"), QStringLiteral("The tool's help; after a command, the command's help.")}
                  << ManItem{QStringLiteral("--version"), QStringLiteral("The version of the tool.")};
    ManSection commands{QStringLiteral("COMMANDS"), {}, {}};
    for (const CliCommand &c : cliCommands()) {
        // Each command's manual entry is its summary, a blank line, its description, then one
        // paragraph per option. The option help goes through simplified(), so the line breaks and
        // indentation meant for the terminal collapse to single spaces.
        QString text = QString::fromLatin1(c.summary) + QStringLiteral("\n\n") + QString::fromLatin1(c.description);
        for (const CliOption &o : c.options)
            text += QStringLiteral("\n\n") + optionSynopsis(o) + QStringLiteral(": ")
                    + QString::fromLatin1(o.help).simplified();
        commands.items << ManItem{QString::fromLatin1(c.name) + QLatin1Char(' ') + QString::fromLatin1(c.arguments), text};
    }
    // Says the same about exit statuses as the end of cliToolHelp, so a change to the statuses
    // belongs in both texts.
    ManSection exit{QStringLiteral("EXIT STATUS"),
                    QStringLiteral("0 on success; 1 with one line on standard error when the work fails (a missing or "
                                   "damaged database file, a failing statement); 2 with one line on standard error for "
                                   "a usage error (unknown command or option, missing argument)."),
                    {}};
    ManSection seeAlso{QStringLiteral("SEE ALSO"), QStringLiteral("tavrex(1)"), {}};
    page.sections << description << options << commands << exit << seeAlso;
    // The page is rendered to roff with the program's version.
    return manPageRoff(page, programVersion());
}

QString cliBashCompletion()
{
    QList<CompletionCommand> commands;
    for (const CliCommand &c : cliCommands()) {
        CompletionCommand command{QString::fromLatin1(c.name), {}, {}};
        for (const CliOption &o : c.options) {
            const QString option = QStringLiteral("--") + QString::fromLatin1(o.name);
            command.options << option;
            // Only options whose value is named PATH or FILE complete file names; valued options
            // such as ADDRESS or N, and flags, are offered only as option words.
            if (o.valueName && (QByteArray(o.valueName) == "PATH" || QByteArray(o.valueName) == "FILE"))
                command.fileOptions << option;
        }
        commands << command;
    }
    // The tool's own options are passed apart from the per-command lists built above.
    return bashCompletion(QStringLiteral("tavrex-cli"),
                          {QStringLiteral("--program-dir"), QStringLiteral("--help"), QStringLiteral("--version")},
                          commands);
}

QString cliCommandHelp(const CliCommand &command)
{
    // The description has no trailing line end of its own, so one is added before the option list.
    QString s = QStringLiteral("usage: ") + usageLine(command) + QStringLiteral("\n\n")
                + QString::fromLatin1(command.summary) + QLatin1Char('\n') + QString::fromLatin1(command.description)
                + QLatin1Char('\n');
    s += QStringLiteral("\nOptions:\n");
    for (const CliOption &o : command.options)
        s += QStringLiteral("  %1%2\n").arg(optionSynopsis(o), -12).arg(QString::fromLatin1(o.help));
    // Listed for every command although no table entry holds it, because parseCliArgs handles -h
    // and --help itself.
    s += QStringLiteral("  %1%2\n").arg(QStringLiteral("-h, --help"), -12).arg(QStringLiteral("This help."));
    return s;
}

} // namespace tavrex
