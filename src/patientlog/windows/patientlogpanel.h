#pragma once
// The two panels the page viewer shows above a patient-log report: loading
// the practice's full TAJ register into the report ("TAJ jelentés
// betöltése") and opening the findings for grading ("Adatok megnyitása").
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tavrex {

class TfrmBrowser;

class PatientLogPanel : public QWidget {
    Q_OBJECT
public:
    // viewer: the page viewer the panels belong to (their parent).
    explicit PatientLogPanel(TfrmBrowser *viewer);

    // "TAJ jelentés betöltése" with the register file already chosen; true
    // when the merged page is shown.
    bool mergeRegister(const QString &registerPath);
    // "Adatok megnyitása": the statistics form, the letter, the grading table.
    void openData();

    QWidget *registerPanel() const { return m_register; }
    QWidget *dataPanel() const { return m_data; }
    QPushButton *registerButton() const { return m_btnRegister; }
    QPushButton *dataButton() const { return m_btnData; }
    QProgressBar *mergeProgress() const { return m_mergeBar; }

private:
    QWidget *makePanel(const QString &title, const QString &text, QPushButton *button);
    QString pageFile(); // the shown page's local file, "" after the error message

    TfrmBrowser *m_viewer;
    QWidget *m_register = nullptr;
    QWidget *m_data = nullptr;
    QPushButton *m_btnRegister = nullptr;
    QPushButton *m_btnData = nullptr;
    QProgressBar *m_mergeBar = nullptr;
};

} // namespace tavrex
