#pragma once
// The program's own command line conventions: `tavrex --version`, `--help`
// (and `--man`, the manual page the build installs), answered on standard
// output before any window or display is opened. The help and the manual
// page come from one table of the start-up switches.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tavrex {

struct ProgramSwitch {
    const char *name;  // "SPLASHSCREEN"
    const char *value; // "0|1", "FOLDER"
    const char *help;
};
const std::vector<ProgramSwitch> &programSwitches();

QString programHelpText();
QString programVersionText();
QString programManPage();

// The text to print when the arguments (without the program name) ask for
// the version, the help or the manual page; nullopt for a normal start.
std::optional<QString> programInfoAnswer(const QStringList &arguments);

} // namespace tavrex
