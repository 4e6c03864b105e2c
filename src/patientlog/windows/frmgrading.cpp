/*
 * Shows the export table in a dialog. The summary lines go into a read-only text box, and the
 * header and finding lines go into a grid where only the grade column of finding rows can be
 * edited. Saving reads those cells back as grades, asks through the patient-log dialogs what to
 * save and where, and writes a graded copy. m_lines itself is never changed, so the same table can
 * be graded and saved again.
 */
#include "patientlog/windows/frmgrading.h"

#include "core/diary.h"
#include "patientlog/patientfiles.h"
#include "patientlog/windows/patientlogdialogs.h"
#include "shell/gridfit.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavrex {

TfrmGrading::TfrmGrading(const QStringList &table, QWidget *parent) : QDialog(parent), m_lines(table)
{
    setObjectName(QStringLiteral("frmGrid"));
    setWindowTitle(tr("Kölcsönhatások"));
    auto *layout = new QVBoxLayout(this);
    mSummary = new QPlainTextEdit(this);
    mSummary->setReadOnly(true);
    // mid(0, 6) takes the five summary lines and the empty line, leaving the header to the grid.
    mSummary->setPlainText(m_lines.mid(0, exportHeadLines - 1).join(QLatin1Char('\n')));
    mSummary->setMaximumHeight(110);
    layout->addWidget(mSummary);

    const int rows = int(qMax<qsizetype>(1, m_lines.size() - exportHeadLines + 1));
    sgGrid = new QTableWidget(rows, 8, this);
    sgGrid->horizontalHeader()->hide();
    sgGrid->verticalHeader()->hide();
    sgGrid->setColumnWidth(0, 40);
    for (int c = 1; c < 8; ++c)
        sgGrid->setColumnWidth(c, 150);
    for (int r = 0; r < rows; ++r) {
        const QStringList fields = m_lines.value(exportHeadLines - 1 + r).split(QLatin1Char('\t'));
        // Column 0 numbers the findings from 1 and is blank on the header row.
        auto *number = new QTableWidgetItem(r == 0 ? QString() : QString::number(r));
        number->setFlags(Qt::ItemIsEnabled);
        sgGrid->setItem(r, 0, number);
        for (int c = 1; c < 8; ++c) {
            auto *item = new QTableWidgetItem(fields.value(c - 1));
            // Only column 1 of finding rows, which holds field 0 (the grade), keeps the default
            // editable flags.
            if (r == 0 || c != 1)
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // The titles show whole as their hint.
            if (r == 0)
                item->setToolTip(item->text());
            sgGrid->setItem(r, c, item);
        }
    }
    // Every value reads whole in the grid's font.
    widenColumnsToFit(
        sgGrid, 0, rows - 1, [this](const QModelIndex &index) { return plainTextNeed(sgGrid, index); }, 1000);
    layout->addWidget(sgGrid, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(tr("A nem értékelt kölcsönhatások alapértelmezett osztályzata: "), this));
    edDefault = new QLineEdit(this);
    edDefault->setMaxLength(1);
    edDefault->setMaximumWidth(40);
    // The validator accepts one digit from 1 to 5 or nothing.
    edDefault->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-5]?")), edDefault));
    bottom->addWidget(edDefault);
    bottom->addStretch(1);
    btnSave = new QPushButton(tr("Adatok mentése"), this);
    btnQuit = new QPushButton(tr("Kilépés mentés nélkül"), this);
    bottom->addWidget(btnSave);
    bottom->addWidget(btnQuit);
    layout->addLayout(bottom);
    connect(btnSave, &QPushButton::clicked, this, &TfrmGrading::saveData);
    connect(btnQuit, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 560);
}

QStringList TfrmGrading::grades() const
{
    QStringList out;
    // Row 0 is the header, so out[0] belongs to the first finding, matching the offset in
    // gradedExportLines().
    for (int r = 1; r < sgGrid->rowCount(); ++r)
        out << (sgGrid->item(r, 1) ? sgGrid->item(r, 1)->text() : QString());
    return out;
}

QString TfrmGrading::saveQuestion()
{
    return tr("Kérem, válasszon az alábbi lehetőségek közül!\n\rMentés személyes adatok nélkül [Kölcsönhatások "
              "mentése]\rÖsszes adat mentése [Összes adat mentése]\rMégsem [Mégsem]");
}

bool TfrmGrading::writeTo(const QString &path, ExportContent content, ExportFormat format, QString *error)
{
    // The table itself is never changed: it can be graded and saved again.
    const QStringList lines = gradedExportLines(m_lines, grades(), edDefault->text(), content);
    return writePatientFile(path, exportFileBytes(lines, format), error);
}

bool TfrmGrading::saveData()
{
    PatientLogDialogs &d = patientLogDialogs();
    const int choice = d.choose(this, tr("Válasszon"), saveQuestion(),
                                {tr("Kölcsönhatások mentése"), tr("Összes adat mentése"), tr("Mégsem")});
    // Any other answer, the third button included, saves nothing.
    if (choice != 0 && choice != 1)
        return false;
    const ExportContent content = choice == 0 ? ExportContent::Interactions : ExportContent::AllData;
    // With a spreadsheet program found the file is ";"-separated, otherwise tab-separated.
    const ExportFormat format = spreadsheetInstalled() ? ExportFormat::Csv : ExportFormat::Text;
    const QString path = d.saveFile(this, tr("Kölcsönhatás"), format);
    if (path.isEmpty())
        return false;
    QString error;
    if (!writeTo(path, content, format, &error)) {
        writeDiaryError(QStringLiteral("patientLog.export"), error);
        d.error(this, error);
        return false;
    }
    // The folder is offered only when the user asks to open the file and opening fails. The method
    // returns true once the file is written, whatever happens with opening.
    if (d.yesNo(this, tr("A fájl a ") + path + tr(" helyre mentésre került.") + QStringLiteral("\n\r")
                          + tr("Megnyitja a fájlt?"))
        && !d.openWithDefaultProgram(path)) {
        // No program opens such files here: the folder, or at least where it is.
        const QString folder = QFileInfo(path).absolutePath();
        if (d.yesNo(this, tr("A fájl megnyitásához nincs program beállítva ezen a számítógépen.")
                              + QStringLiteral("\n\r") + tr("Megnyitja a fájlt tartalmazó mappát?"))
            && !d.openWithDefaultProgram(folder))
            d.warning(this, tr("A mappa sem nyitható meg. A fájl helye: ") + QDir::toNativeSeparators(path));
    }
    return true;
}

} // namespace tavrex
