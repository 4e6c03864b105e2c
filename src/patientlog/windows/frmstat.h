#pragma once
// "Statisztika készítése": the doctor's data for the research export (county,
// birth year, gender, practice software), then, in the same window, the
// letter that asks for the grading.
#include "patientlog/researchexport.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace tavrex {

class TfrmStat : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStat(QWidget *parent = nullptr);

    // The data page ("  Tovább" accepts it when county and gender are set).
    void showForm();
    // The letter page, 760 x 500, read-only.
    void showLetter();

    // Fills the summary (patients stays as given).
    void fillSummary(ExportSummary *summary) const;
    // "  Tovább": the error message of the first missing field, "" when complete.
    QString missingField() const;

    QComboBox *countyBox() const { return cbMegye; }
    QSpinBox *yearBox() const { return edEv; }
    QComboBox *genderBox() const { return cbNem; }
    QLineEdit *softwareField() const { return edSoftware; }
    QPushButton *nextButton() const { return btnNext; }
    QPlainTextEdit *letter() const { return mLetter; }

private:
    void onNext();

    QStackedWidget *m_pages = nullptr;
    QComboBox *cbMegye = nullptr;
    QSpinBox *edEv = nullptr;
    QComboBox *cbNem = nullptr;
    QLineEdit *edSoftware = nullptr;
    QPushButton *btnNext = nullptr;
    QPlainTextEdit *mLetter = nullptr;
};

} // namespace tavrex
