#pragma once
// The commands of tavrex-cli, their options and help texts, and the parser
// that checks a command line against them.
//
//   const CliCommand *c = findCliCommand("search");
//   CliArgs a;
//   QString error;
//   if (!parseCliArgs(*c, args, &a, &error)) -> one line on stderr, exit 2
//
// Options are "--name" (a flag), "--name VALUE" or "--name=VALUE"; they may
// stand anywhere before "--", after which every word is an argument.
// "--help" (or "-h") anywhere before "--" asks for the command's help.
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace tavrex {

struct CliOption {
    const char *name;      // without the leading "--"
    const char *valueName; // nullptr for a flag
    const char *help;
};

struct CliCommand {
    const char *name;
    const char *arguments;   // synopsis of the arguments ("TEXT", "CODE...")
    int minArgs;
    int maxArgs;             // -1: any number
    const char *summary;     // one line for the tool's help
    const char *description; // the command's help, after the usage line
    std::vector<CliOption> options;
};

struct CliArgs {
    QHash<QString, QString> values; // option name -> value ("" for a flag)
    QStringList positional;
    bool help = false;

    bool has(const char *option) const { return values.contains(QString::fromLatin1(option)); }
    QString value(const char *option) const { return values.value(QString::fromLatin1(option)); }
};

const std::vector<CliCommand> &cliCommands();
const CliCommand *findCliCommand(const QString &name);

// Checks args (the words after the command's name) against the command.
// False with a one-line error for an unknown option, an option without its
// value, or too few or too many arguments; true with help set as soon as
// "--help" or "-h" is seen (the rest is then not checked).
bool parseCliArgs(const CliCommand &command, const QStringList &args, CliArgs *out, QString *error);

// The tool's help: usage, global options, every command with its summary.
QString cliToolHelp();
// A command's help: usage line, description, every option.
QString cliCommandHelp(const CliCommand &command);
// "tavrex-cli VERSION" and a line end.
QString cliVersionText();
// The manual page (roff) and the bash completion, from the same table.
QString cliManPage();
QString cliBashCompletion();

} // namespace tavrex
