// Command-line conventions of the two programs: --version and --help answer
// on standard output without a display, and the manual pages and the bash
// completion the build makes say what --help says.
#include "app/cli/clioptions.h"
#include "app/programhelp.h"
#include "core/programversion.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// Outcome of one child process; exitCode stays -1 unless the process ended normally, so a crash
// never passes as exit code 0.
struct ProcessRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the program with the given environment, waits for it to end and then reads all of its
// standard output and standard error as UTF-8.
ProcessRun run(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    // EXPECT rather than ASSERT because ASSERT macros only work in functions returning void; on a
    // timeout of 60 s the test is marked failed and the partial output is still returned.
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    ProcessRun r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// No display of any kind: a window would fail to open.
QProcessEnvironment withoutDisplay()
{
    // Starts from the caller's environment and removes the three variables. Removing
    // QT_QPA_PLATFORM as well keeps a preset platform from standing in for a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    return env;
}

// TAVREX_BIN_DIR must be a string literal supplied by the build, joined to the program name at
// compile time.
const QString tavrexProgram = QStringLiteral(TAVREX_BIN_DIR "/tavrex");
const QString cliProgram = QStringLiteral(TAVREX_BIN_DIR "/tavrex-cli");

} // namespace

TEST(Conventions, VersionAndHelpAnswerWithoutADisplay)
{
    const QProcessEnvironment env = withoutDisplay();
    struct Case {
        QString program;
        QStringList args;
        QString startsWith;
    } cases[] = {
        {tavrexProgram, {"--version"}, "tavrex " + programVersion() + "\n"},
        {tavrexProgram, {"--help"}, "usage: tavrex [NAME=value]..."},
        {tavrexProgram, {"SPLASHSCREEN=0", "-h"}, "usage: tavrex [NAME=value]..."},
        {cliProgram, {"--version"}, "tavrex-cli " + programVersion() + "\n"},
        {cliProgram, {"--help"}, "usage: tavrex-cli"},
    };
    // Each case must exit with 0, print the expected start on standard output and write nothing to
    // standard error. The third case puts a NAME=value switch before -h, so help must still answer
    // when switches come first.
    for (const Case &c : cases) {
        const ProcessRun r = run(c.program, c.args, env);
        EXPECT_EQ(r.exitCode, 0) << c.args.join(' ').toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(c.startsWith)) << r.out.toStdString();
        EXPECT_EQ(r.err, QString()) << c.args.join(' ').toStdString();
    }
    // Every switch of the table is in the help.
    const ProcessRun help = run(tavrexProgram, {"--help"}, env);
    // Each switch name is looked for followed by '=', so a switch named SPLASHSCREEN must appear
    // as "SPLASHSCREEN=".
    for (const ProgramSwitch &s : programSwitches())
        EXPECT_TRUE(help.out.contains(QString::fromLatin1(s.name) + QLatin1Char('='))) << s.name;
}

// The manual pages the build made read cleanly with man and hold every
// switch, command and option the help names.
TEST(Conventions, ManualPagesHoldWhatTheHelpHolds)
{
    // MANPAGER=cat makes man write the formatted page straight to standard output, MANWIDTH fixes
    // the line width so breaks repeat from run to run, and LC_ALL keeps the output UTF-8 for the
    // decoding in run.
    QProcessEnvironment env = withoutDisplay();
    env.insert("MANPAGER", "cat");
    env.insert("MANWIDTH", "100");
    env.insert("LC_ALL", "C.UTF-8");
    QStringList tavrexWords;
    for (const ProgramSwitch &s : programSwitches())
        tavrexWords << QString::fromLatin1(s.name) + QLatin1Char('=');
    // The two options that belong to no command come first; then each command name follows, with
    // each of its options prefixed by "--".
    QStringList cliWords{"--program-dir", "--version"};
    for (const CliCommand &c : cliCommands()) {
        cliWords << QString::fromLatin1(c.name);
        for (const CliOption &o : c.options)
            cliWords << QStringLiteral("--") + QLatin1String(o.name);
    }
    const QList<std::pair<QString, QStringList>> pages{{"tavrex.1.gz", tavrexWords}, {"tavrex-cli.1.gz", cliWords}};
    for (const auto &[page, words] : pages) {
        const QString path = QStringLiteral(TAVREX_DOC_DIR "/") + page;
        // A missing page stops the whole test here, so the second page is not checked when the
        // first is absent.
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        // --warnings makes formatting problems appear on standard error, which must stay empty; -l
        // reads the given file instead of searching the manual path.
        const ProcessRun r = run("man", {"--warnings", "-l", path}, env);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.err, QString()) << page.toStdString();
        // man may hyphenate or break words at the line's end; compare without breaks.
        const QString text = QString(r.out).replace(QRegularExpression("[‐\\-]\\n\\s*"), "-").simplified();
        for (const QString &word : words)
            EXPECT_TRUE(text.contains(word)) << page.toStdString() << ": " << word.toStdString();
    }
}

// The completion offers the commands, then the options of the command typed.
TEST(Conventions, BashCompletionOffersCommandsAndTheirOptions)
{
    if (!QFile::exists("/usr/share/bash-completion/bash_completion"))
        GTEST_SKIP() << "bash-completion is not installed (scripts/install-deps)";
    const auto complete = [](const QString &line) {
        // The line sits inside single quotes, so it must not hold one. read -ra drops a trailing
        // blank, so after a space an empty word is appended, as bash does with the cursor there.
        // For example, "tavrex-cli " gives COMP_WORDS = (tavrex-cli ''), COMP_CWORD = 1.
        const QString script = QStringLiteral(
            "source /usr/share/bash-completion/bash_completion\n"
            "source '" TAVREX_DOC_DIR "/tavrex-cli.bash'\n"
            "COMP_LINE='%1'; COMP_POINT=${#COMP_LINE}\n"
            "read -ra COMP_WORDS <<< \"$COMP_LINE\"\n"
            "[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')\n"
            "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
            "_tavrex_cli tavrex-cli \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
            "printf '%s\\n' \"${COMPREPLY[@]}\"\n").arg(line);
        const ProcessRun r = run("bash", {"-c", script}, QProcessEnvironment::systemEnvironment());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Empty lines are dropped and the replies sorted, so comparisons ignore the order of
        // COMPREPLY.
        QStringList words = r.out.split('\n', Qt::SkipEmptyParts);
        words.sort();
        return words;
    };
    QStringList commands;
    for (const CliCommand &c : cliCommands())
        commands << QString::fromLatin1(c.name);
    commands.sort();
    EXPECT_EQ(complete("tavrex-cli "), commands);
    EXPECT_EQ(complete("tavrex-cli --v"), QStringList{"--version"});
    EXPECT_EQ(complete("tavrex-cli se"), QStringList({"search", "serve-cds"}));
    EXPECT_EQ(complete("tavrex-cli sea"), QStringList{"search"});
    EXPECT_EQ(complete("tavrex-cli search --"), QStringList({"--db", "--help", "--json"}));
    // A global option and its argument come before the command, yet the completion must still find
    // sql as the command and offer its option.
    EXPECT_EQ(complete("tavrex-cli --program-dir /tmp sql --w"), QStringList{"--write"});
}
