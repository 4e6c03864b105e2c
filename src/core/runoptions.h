#pragma once
// Command-line switches and the run-mode flags they set.
//
// Every parameter is split at its first '='; the part before it, trimmed and
// upper-cased, is the switch name, the rest (untrimmed) its value. A flag is
// on exactly when its value is "1". Parameters are read left to right, so a
// later repetition wins; unknown names are ignored.
#include <QString>
#include <QStringList>

#include <optional>

namespace tavrex {

struct Switch {
    QString name;   // trimmed, upper-cased
    QString value;  // as given
};
Switch splitSwitch(const QString &parameter);

struct RunOptions {
    bool splashScreen = true;     // SPLASHSCREEN: show the loading window
    bool deployMode = false;      // DEPLOY: force an install run
    bool testInteraction = false; // TESTINTERACTION: only the patient-log analysis window
    bool startInTray = false;     // STARTINTRAY
    bool firstStart = false;      // FIRSTSTART: restart the intro-page sequence
    bool prefetchTables = false;  // PREFETCH
    bool wadaColumn = true;       // WADA: product catalogue keeps its "WADA" column
    bool msdMode = false;         // MSD: diagnosis window keeps its patient-information entries
    QString installFolder;        // INSTALLDIR, else chosen at install time

    // Switches that turn on an editor mode for good (any value).
    bool pictureValidation = false; // PICTUREVALIDATION
    bool editTerhesseg = false;     // EDITTERHESSEG
    bool editMorph = false;         // EDITMORPH

    // Read by the main window.
    std::optional<QString> ttt;           // TTT=code
    std::optional<QString> egeszsegnaplo; // EGESZSEGNAPLO=value

    QStringList parameters; // every parameter as given, in order
};

// Parses the parameters (without the program name).
RunOptions parseRunOptions(const QStringList &parameters);

// Writes the user settings that the editor-mode switches turn on
// (pictureValidation, editTerhesseg, editMorph = "1").
void applySettingSwitches(const RunOptions &options);

// Parameters handed on to an installed copy: all whose trimmed, upper-cased
// text does not start with "INSTALL" or "DEPLOY", in order.
QStringList forwardedParamList(const QStringList &parameters);
// The same as one text, each parameter preceded by one blank.
QString forwardedParams(const QStringList &parameters);

// Program-wide values of the running program, set once during start-up.
struct RunState {
    RunOptions options;
    int programDriveType = 0;
    bool installNeeded = false;
};
RunState &runState();
inline RunOptions &runOptions() { return runState().options; }

} // namespace tavrex
