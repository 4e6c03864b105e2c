/*
 * Fills the process-wide PatientLogDialogs table with defaults built on the toolkit's standard
 * dialogs and desktop services. Each entry is a separate lambda, so any one can be reassigned on
 * its own. patientLogDialogs returns a reference to a single static instance, built on the first
 * call, and every caller reaches the dialogs through it.
 */
#include "patientlog/windows/patientlogdialogs.h"

#include "shell/frmbrowser.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

namespace tavrex {

namespace {

// This is free code with no QObject tr, so strings are translated in the "PatientLog" context.
QString tr(const char *text)
{
    return QCoreApplication::translate("PatientLog", text);
}

PatientLogDialogs makeDefaults()
{
    PatientLogDialogs d;
    d.openFile = [](QWidget *parent, const QString &title, const QString &folder) {
        return QFileDialog::getOpenFileName(parent, title, folder, tr("Minden fájl") + QStringLiteral(" (*)"));
    };
    d.saveFile = [](QWidget *parent, const QString &proposed, ExportFormat format) {
        const bool csv = format == ExportFormat::Csv;
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The proposed name is placed in the Documents folder and gets an extension that matches
        // the format. For example, "stat" with Csv starts the dialog at Documents/stat.csv with a
        // *.csv filter. Cancelling returns an empty string.
        QString name = QFileDialog::getSaveFileName(parent, QString(), folder + QLatin1Char('/') + proposed
                                                        + (csv ? QStringLiteral(".csv") : QStringLiteral(".txt")),
                                                    csv ? QStringLiteral("csv (*.csv)") : QStringLiteral("txt (*.txt)"));
        return name;
    };
    d.warning = [](QWidget *parent, const QString &text) { QMessageBox::warning(parent, QString(), text); };
    d.error = [](QWidget *parent, const QString &text) { QMessageBox::critical(parent, QString(), text); };
    d.yesNo = [](QWidget *parent, const QString &text) {
        return QMessageBox::question(parent, QString(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    d.choose = [](QWidget *parent, const QString &caption, const QString &text, const QStringList &buttons) {
        // NoButton keeps the standard buttons off the box, so only the caller's buttons appear,
        // each with AcceptRole.
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent);
        QList<QAbstractButton *> added;
        for (const QString &b : buttons)
            added << box.addButton(b, QMessageBox::AcceptRole);
        box.exec();
        // The index follows the order of the given buttons. indexOf gives -1 for any clicked
        // button that is not among them.
        return int(added.indexOf(box.clickedButton()));
    };
    d.openWithDefaultProgram = [](const QString &path) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
        // The desktop's opener starts whatever happens, and with no program
        // for the type nothing shows: ask the desktop's MIME data first.
        const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
        // The type's own name goes first, followed by all its ancestors, as the candidates for a
        // desktop handler.
        if (!desktopHandlerFor(QStringList{type.name()} + type.allAncestors()))
            return false;
#endif
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    d.showReport = [](const QString &page, const QString &caption, int width, QWidget *parent) {
        TfrmBrowser::showPage(page, caption, 1, width, parent);
    };
    d.exec = [](QDialog *dialog) { return dialog->exec(); };
    return d;
}

} // namespace

PatientLogDialogs &patientLogDialogs()
{
    // A function-local static is initialised once on the first call. Entries replaced through the
    // returned reference stay in place for the rest of the run.
    static PatientLogDialogs dialogs = makeDefaults();
    return dialogs;
}

} // namespace tavrex
