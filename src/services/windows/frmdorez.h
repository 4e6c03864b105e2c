#pragma once
// TfrmDorez ("Dorez"): the courses list of the "Tanfolyamok" page. Its panel
// pnlDorez is docked into the main window's page of that name. It lists the
// accredited courses of the course portal that match the specialist
// qualifications of the doctor's stamp number, with a qualification and a
// university filter and a title filter that runs one second after typing.
#include "core/database.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QTimer;

namespace tavrex {

class TDBMaplistCombobox;
class TqmtGrid;

class TfrmDorez : public QWidget {
    Q_OBJECT
public:
    // Who runs ShowDorezExecute: the tab's action (refills the filter lists),
    // one of the filter lists, or the title filter's timer.
    enum class Sender { None, Action, QualificationCombo, UniversityCombo };

    // The course portal.
    static QString portalDomain();
    static QUrl portalAddress();

    explicit TfrmDorez(Database *db, QWidget *parent = nullptr);
    ~TfrmDorez() override;

    // Where the selected stamp number and the current doctor's specialist
    // exam names come from.
    void setStampNumberSource(std::function<QString()> source) { m_stampSource = std::move(source); }
    void setExamNamesSource(std::function<QStringList()> source) { m_examNames = std::move(source); }
    bool hasStampNumberSource() const { return bool(m_stampSource); }
    // Opens a web address (the default browser unless replaced).
    void setUrlOpener(std::function<void(const QUrl &)> opener) { m_openUrl = std::move(opener); }

    // Lists the courses of the selected stamp number with the filters; the
    // tab's action also refills the filter lists and the exams line. An
    // error leaves the grid empty (the diary has it).
    void ShowDorezExecute(Sender sender);
    // The statement last opened ("" when none).
    QString lastStatement() const { return m_lastSql; }

    // Moves the filter controls over their columns (qualification, university, title).
    void placeFilterControls();

    // The panel the main window docks.
    QWidget *pnlDorez = nullptr;
    QLabel *lblDomain = nullptr;
    QLabel *lblVizsgak = nullptr;
    QWidget *pnlFilter = nullptr;
    TDBMaplistCombobox *cbSzak = nullptr;
    TDBMaplistCombobox *cbEgyetem = nullptr;
    QLineEdit *edCim = nullptr;
    QTimer *tmrCim = nullptr;
    TqmtGrid *dorezGrid = nullptr;
    Query qDorez;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    void buildGrid();
    void fillFilterLists(const QString &stamp);
    Database *m_db;
    QString m_lastSql;
    std::function<QString()> m_stampSource;
    std::function<QStringList()> m_examNames;
    std::function<void(const QUrl &)> m_openUrl;
};

// The grid's column list (field, width in characters, title).
QString dorezGridFormat();

} // namespace tavrex
