/*
 * Builds the texts for `--help`, `--version` and `--man` from one switch table and a few shared
 * paragraphs, so the help screen and the manual page list the same switches in the same order.
 * programInfoAnswer() looks through the arguments and returns the first matching text; an empty
 * answer means a normal start. The manual page is put together as ManPage sections and rendered by
 * manPageRoff() with the program version.
 */
#include "app/programhelp.h"

#include "app/cli/manpage.h"
#include "core/programversion.h"

namespace tavrex {

const std::vector<ProgramSwitch> &programSwitches()
{
    // Built once, on the first call, and returned by reference. Both programHelpText() and
    // programManPage() go through it in this order, so a row added here shows up in both outputs.
    static const std::vector<ProgramSwitch> switches = {
        {"SPLASHSCREEN", "0|1", "SPLASHSCREEN=0 starts without the loading window."},
        {"FIRSTSTART", "1", "Restarts the sequence of intro pages of the loading window."},
        {"STARTINTRAY", "1", "Starts hidden, with the tray icon only."},
        {"TESTINTERACTION", "1", "Runs only the patient-log analysis window; closing it ends the program."},
        {"TTT", "CODE", "After start-up the drug list shows the packs of the nine-digit TTT code."},
        {"PREFETCH", "1", "The windows read their whole tables when they are created."},
        {"WADA", "0|1", "WADA=0 removes the WADA column of the product catalogue."},
        {"MSD", "1", "The diagnosis window keeps its patient-information entries."},
        {"EGESZSEGNAPLO", "0|1", "A value other than 1 removes the last tile of the tile menu."},
        {"PICTUREVALIDATION", "VALUE", "Switches the picture check editor mode on for good."},
        {"EDITTERHESSEG", "VALUE", "Switches the pregnancy data editor mode on for good."},
        {"EDITMORPH", "VALUE", "Switches the morphology editor mode on for good."},
        {"DEPLOY", "1", "Runs an install: copies the program folder to INSTALLDIR and starts the copy."},
        {"INSTALLDIR", "FOLDER", "The target folder of an install run."},
    };
    return switches;
}

namespace {

// Gives "NAME=value" from the Latin-1 literals; for example the row {"WADA", "0|1", ...} gives
// "WADA=0|1".
QString switchSynopsis(const ProgramSwitch &s)
{
    return QString::fromLatin1(s.name) + QLatin1Char('=') + QString::fromLatin1(s.value);
}

// Used as the opening paragraph of the help text and as the body of the DESCRIPTION section of the
// manual page.
const char *const description =
    "Tavrex is a drug-information program for physicians: drug search, interaction checks, diagnoses, "
    "legislation and the product catalogue over the monthly reference database.";

// Shown before the switch list in the help and used as the body of the SWITCHES section.
const char *const switchRule =
    "Switches are NAME=value parameters; the name may be written in any case, and a flag is on only "
    "with the value 1. A later repetition wins; unknown names are ignored.";

// Used only by the FILES section of the manual page; the help text does not include it.
const char *const filesText =
    "The program folder (/opt/tavrex in the package) holds the program with res/, html/, reports/ and "
    "data/. Where the running user may not write it, the settings file TavrexUpdate.ini is kept in "
    "$XDG_CONFIG_HOME/Tavrex/ (~/.config/Tavrex/), started as a copy of the program folder's file, and "
    "the reference files an update brings go to $XDG_DATA_HOME/Tavrex/data/ (~/.local/share/Tavrex/data/); "
    "the newest reference file of both data folders is opened. Work files and the monthly diary "
    "(Diary/DiaryYYYYMM.txt) are in $XDG_DATA_HOME/Tavrex/TEMP/.";

} // namespace

// Appends a newline so the caller can print the text as it is.
QString programVersionText()
{
    return QStringLiteral("tavrex ") + programVersion() + QLatin1Char('\n');
}

QString programHelpText()
{
    QString s = QStringLiteral("usage: tavrex [NAME=value]...\n"
                               "       tavrex --help | --version\n\n");
    s += QString::fromLatin1(description) + QStringLiteral("\n\n");
    s += QString::fromLatin1(switchRule) + QStringLiteral("\n\nSwitches:\n");
    // Pads the synopsis on the right to 24 characters, so "WADA=0|1" (8 characters) is followed by
    // 16 spaces and each help text starts in column 27. The longest synopsis,
    // "PICTUREVALIDATION=VALUE", is 23 characters and still keeps one space.
    for (const ProgramSwitch &sw : programSwitches())
        s += QStringLiteral("  %1%2\n").arg(switchSynopsis(sw), -24).arg(QString::fromLatin1(sw.help));
    // These lines are aligned by hand to the same 24-character column as the switch list ("-h,
    // --help" plus 14 spaces), so a change to the padding above must be made here too.
    s += QStringLiteral("\nOptions:\n"
                        "  -h, --help              This help.\n"
                        "  --version               The version of the program.\n");
    return s;
}

QString programManPage()
{
    ManPage page;
    page.name = QStringLiteral("tavrex");
    page.summary = QStringLiteral("drug information for physicians");
    page.synopsis << QStringLiteral("tavrex [NAME=value]...") << QStringLiteral("tavrex --help | --version");
    ManSection descriptionSection{QStringLiteral("DESCRIPTION"), QString::fromLatin1(description), {}};
    ManSection switches{QStringLiteral("SWITCHES"), QString::fromLatin1(switchRule), {}};
    for (const ProgramSwitch &sw : programSwitches())
        switches.items << ManItem{switchSynopsis(sw), QString::fromLatin1(sw.help)};
    ManSection options{QStringLiteral("OPTIONS"), {}, {}};
    options.items << ManItem{QStringLiteral("-h, --help"), QStringLiteral("The help, on standard output.")}
                  << ManItem{QStringLiteral("--version"), QStringLiteral("The version of the program, on standard output.")};
    ManSection files{QStringLiteral("FILES"), QString::fromLatin1(filesText), {}};
    ManSection seeAlso{QStringLiteral("SEE ALSO"), QStringLiteral("tavrex-cli(1)"), {}};
    // The sections appear in the page in the order they are appended here.
    page.sections << descriptionSection << switches << options << files << seeAlso;
    return manPageRoff(page, programVersion());
}

// The arguments are checked in order and the first recognised one decides, so "--version --help"
// prints the version. Only exact matches count: "--HELP" or "--help=1" start the program normally.
std::optional<QString> programInfoAnswer(const QStringList &arguments)
{
    for (const QString &a : arguments) {
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return programHelpText();
        if (a == QLatin1String("--version"))
            return programVersionText();
        if (a == QLatin1String("--man"))
            return programManPage();
    }
    // An empty argument list also ends up here.
    return std::nullopt;
}

} // namespace tavrex
