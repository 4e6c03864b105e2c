#pragma once
// "Kölcsönhatások": the research export's table. The summary at the top, one
// grid row per finding whose grade (1 to 5) the doctor fills in, the default
// grade for the rows left blank, and saving with or without personal data.
#include "patientlog/researchexport.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace tavrex {

class TfrmGrading : public QDialog {
    Q_OBJECT
public:
    // table: the lines of exportTableLines().
    explicit TfrmGrading(const QStringList &table, QWidget *parent = nullptr);

    QStringList tableLines() const { return m_lines; }
    // The grade cells of the finding rows, in order.
    QStringList grades() const;
    // "Adatok mentése": asks what to save, then where; true when a file was written.
    bool saveData();
    // Writes the graded lines (content as chosen) in the format to path.
    bool writeTo(const QString &path, ExportContent content, ExportFormat format, QString *error = nullptr);

    QTableWidget *grid() const { return sgGrid; }
    QLineEdit *defaultGradeField() const { return edDefault; }
    QPlainTextEdit *summaryBox() const { return mSummary; }
    QPushButton *saveButton() const { return btnSave; }

    static QString saveQuestion();

private:
    QStringList m_lines;
    QPlainTextEdit *mSummary = nullptr;
    QTableWidget *sgGrid = nullptr;
    QLineEdit *edDefault = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnQuit = nullptr;
};

} // namespace tavrex
