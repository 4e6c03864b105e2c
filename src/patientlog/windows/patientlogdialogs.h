#pragma once
// How the patient-log windows ask and tell the user: file dialogs, message
// boxes, the choice of what to save, the report viewer. Each is a dialog of
// the toolkit unless replaced (tests answer them without a screen).
#include "patientlog/researchexport.h"

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

namespace tavrex {

struct PatientLogDialogs {
    // A file to read (the log, the register); "" when cancelled.
    std::function<QString(QWidget *parent, const QString &title, const QString &folder)> openFile;
    // The export's file name (proposed name and format); "" when cancelled.
    std::function<QString(QWidget *parent, const QString &proposed, ExportFormat format)> saveFile;
    std::function<void(QWidget *parent, const QString &text)> warning;
    std::function<void(QWidget *parent, const QString &text)> error;
    std::function<bool(QWidget *parent, const QString &text)> yesNo;
    // The three-button choice: the index of the button pressed, -1 when closed.
    std::function<int(QWidget *parent, const QString &caption, const QString &text, const QStringList &buttons)>
        choose;
    // Opens a file or folder with the program the system has for it; false
    // when there is none.
    std::function<bool(const QString &path)> openWithDefaultProgram;
    // Shows a report page in a new modal viewer in patient-log mode.
    std::function<void(const QString &page, const QString &caption, int clientWidth, QWidget *parent)> showReport;
    // Runs a modal dialog (the statistics form, the letter, the grading table).
    std::function<int(QDialog *dialog)> exec;
};

// The program's dialogs (defaults filled on first use).
PatientLogDialogs &patientLogDialogs();

} // namespace tavrex
