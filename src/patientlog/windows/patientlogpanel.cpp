/*
 * Builds two closable info panels that sit above a report in the page viewer: one merges a TAJ
 * register file into the shown page, the other runs the research export. Both actions start from
 * pageFile, which turns the viewer's current page into a local path, or shows an error and returns
 * an empty string. mergeRegister reads the page, keeps only the register lines whose TAJ occurs on
 * it, writes the merged page beside the original and navigates there. openData runs the statistics
 * form, the letter and the grading table in turn. All user interaction goes through
 * patientLogDialogs.
 */
#include "patientlog/windows/patientlogpanel.h"

#include "core/diary.h"
#include "core/pagetemplate.h"
#include "patientlog/patientfiles.h"
#include "patientlog/patientlogfile.h"
#include "patientlog/patientlogreport.h"
#include "patientlog/researchexport.h"
#include "patientlog/windows/frmgrading.h"
#include "patientlog/windows/frmpatientlog.h"
#include "patientlog/windows/frmstat.h"
#include "patientlog/windows/patientlogdialogs.h"
#include "shell/browserview.h"
#include "shell/frmbrowser.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrex {

PatientLogPanel::PatientLogPanel(TfrmBrowser *viewer) : QWidget(viewer), m_viewer(viewer)
{
    setObjectName(QStringLiteral("pnlPatientLog"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    m_btnRegister = new QPushButton(tr("TAJ jelentés betöltése"), this);
    m_register = makePanel(tr("Páciensek nevének megjelenítése a TAJ szám mellett"),
                           tr("A betegforgalmi napló csak a páciensek TAJ számát tartalmazza. Ha a betegnyilvántartó "
                              "programból elkészíti a teljes TAJ jelentést, és itt betölti, a jelentésben a TAJ "
                              "számok mellett a páciensek neve, születési dátuma és kartonszáma is megjelenik."),
                           m_btnRegister);
    // The progress bar lives inside the register panel and stays hidden until a merge starts, when
    // it takes the button's place.
    m_mergeBar = new QProgressBar(m_register);
    m_mergeBar->hide();
    m_register->layout()->addWidget(m_mergeBar);
    m_btnData = new QPushButton(tr("Adatok megnyitása"), this);
    m_data = makePanel(tr("Az alábbi adatok megnyitása és osztályozása"),
                       tr("Kérjük, nyissa meg az adatokat egy új ablakban, töltse ki a kitöltendő oszlopokat, "
                          "és küldje el nekünk a táblázatot személyes adatok nélkül."),
                       m_btnData);
    layout->addWidget(m_register);
    layout->addWidget(m_data);
    connect(m_btnRegister, &QPushButton::clicked, this, [this] {
        // An empty folder lets the file dialog choose its own starting place. A cancelled dialog
        // gives an empty name, and nothing happens.
        const QString file = patientLogDialogs().openFile(this, tr("Teljes TAJ jelentés betöltése"), QString());
        if (!file.isEmpty())
            mergeRegister(file);
    });
    connect(m_btnData, &QPushButton::clicked, this, &PatientLogPanel::openData);
}

QWidget *PatientLogPanel::makePanel(const QString &title, const QString &text, QPushButton *button)
{
    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(panel);
    auto *head = new QHBoxLayout;
    // The title is HTML-escaped because it is wrapped in bold rich-text tags; the body text is
    // passed as it is.
    auto *caption = new QLabel(QStringLiteral("<b>") + title.toHtmlEscaped() + QStringLiteral("</b>"), panel);
    auto *close = new QToolButton(panel);
    close->setText(QStringLiteral("×"));
    close->setAutoRaise(true);
    close->setToolTip(tr("Bezárás"));
    head->addWidget(caption, 1);
    head->addWidget(close);
    layout->addLayout(head);
    auto *body = new QHBoxLayout;
    auto *label = new QLabel(text, panel);
    label->setWordWrap(true);
    body->addWidget(label, 1);
    // The button was created with the panel object as its parent and is moved into the frame so
    // that it sits in the frame's layout.
    button->setParent(panel);
    body->addWidget(button, 0, Qt::AlignBottom);
    layout->addLayout(body);
    // Closing only hides the frame, and the vertical layout closes the gap it leaves.
    connect(close, &QToolButton::clicked, panel, &QWidget::hide);
    return panel;
}

QString PatientLogPanel::pageFile()
{
    const QString page = m_viewer->currentPage();
    if (!isLocalPageFile(page)) {
        patientLogDialogs().error(this, notAFileMessage(page));
        return {};
    }
    return localPagePath(page);
}

bool PatientLogPanel::mergeRegister(const QString &registerPath)
{
    const QString page = pageFile();
    if (page.isEmpty())
        return false;
    QFile in(page);
    // A failed open is not reported here. Its error string is kept and written to the diary only
    // after the register has been read and checked.
    const bool pageRead = in.open(QIODevice::ReadOnly);
    const QString html = pageRead ? QString::fromUtf8(in.readAll()) : QString();
    const QString pageError = in.errorString();
    in.close();
    // Only the register lines of patients on the page are kept.
    const QSet<QString> onPage = registerCandidates(html);
    const RegisterData reg = readTajRegister(
        registerPath, [&onPage](const QString &taj) { return onPage.contains(htmlEscaped(taj)); });
    // With no usable line the merge stops. A read failure shows its own error; anything else shows
    // the generic empty-register message.
    if (reg.usable == 0) {
        patientLogDialogs().error(this, reg.readError ? reg.error : emptyRegisterMessage());
        return false;
    }
    // Birth dates that cannot be parsed do not stop the merge; only their count is written to the
    // diary.
    if (reg.brokenDates > 0)
        writeDiary(QStringLiteral("patientLog.register > birth dates that are not dates: ")
                   + QString::number(reg.brokenDates));
    m_btnRegister->hide();
    // The bar runs from 0 to the entry count and jumps straight to its maximum once the merge call
    // returns, with no steps in between.
    m_mergeBar->setRange(0, int(reg.entries.size()));
    m_mergeBar->setValue(0);
    m_mergeBar->show();
    // If the page was unreadable, the saved error is logged and the button comes back in place of
    // the bar.
    if (!pageRead) {
        writeDiaryError(QStringLiteral("patientLog.merge"), pageError);
        m_mergeBar->hide();
        m_btnRegister->show();
        return false;
    }
    // Qualified with tavrex:: to call the free merge function rather than this member of the same
    // name.
    const QString merged = tavrex::mergeRegister(html, reg.entries);
    m_mergeBar->setValue(m_mergeBar->maximum());
    // The merged page is written beside the original under a fixed name, so a later merge in the
    // same folder overwrites it.
    const QString target = QFileInfo(page).absolutePath() + QLatin1Char('/') + QLatin1String(patientfiles::mergedPage);
    QString error;
    if (!writePatientFile(target, merged.toUtf8(), &error)) {
        writeDiaryError(QStringLiteral("patientLog.merge"), error);
        m_mergeBar->hide();
        m_btnRegister->show();
        return false;
    }
    m_mergeBar->hide();
    // On success the viewer shows the merged page and the whole register panel, button included,
    // is hidden.
    m_viewer->view()->navigate(target);
    m_register->hide();
    return true;
}

void PatientLogPanel::openData()
{
    const QString page = pageFile();
    if (page.isEmpty())
        return;
    PatientLogDialogs &d = patientLogDialogs();
    // A single stack-allocated TfrmStat runs both the form and the letter.
    TfrmStat stat(this);
    stat.showForm();
    // Leaving the form without accepting ends the export. The letter's result is ignored, so
    // closing the letter still leads on to the grading table.
    if (d.exec(&stat) != QDialog::Accepted)
        return;
    ExportSummary summary;
    stat.fillSummary(&summary);
    // fillSummary leaves patients untouched, so the count is set here from the patient-log window.
    summary.patients = TfrmPatientLog::lastPatientCount();
    stat.showLetter();
    d.exec(&stat);
    // The page file is read after the dialogs close. A read failure goes only to the diary, with
    // no message to the user.
    QFile in(page);
    if (!in.open(QIODevice::ReadOnly)) {
        writeDiaryError(QStringLiteral("patientLog.export"), in.errorString());
        return;
    }
    const QStringList table = exportTableLines(summary, QString::fromUtf8(in.readAll()));
    TfrmGrading grading(table, this);
    d.exec(&grading);
}

} // namespace tavrex
