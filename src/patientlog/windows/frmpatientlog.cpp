/*
 * The patient-log window switches through setRunning() between an idle prompt with a choose button
 * and a progress panel. analyse() creates a PatientLogRun owned by the window and blocks in a
 * local event loop until the run finishes. During that loop the progress signals and the cancel
 * button keep working. Afterwards it deletes the run, then shows a warning, an error or the
 * report. The first window made is kept as the shared instance, and the patient count of the last
 * written report is kept for the research export.
 */
#include "patientlog/windows/frmpatientlog.h"

#include "core/appdirs.h"
#include "core/database.h"
#include "core/datamodule.h"
#include "core/diary.h"
#include "patientlog/patientlogreport.h"
#include "patientlog/windows/patientlogdialogs.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrex {

namespace {

TfrmPatientLog *s_instance = nullptr;
// Only a written report sets this, so a cancelled or failed analysis leaves the previous count.
int s_lastPatients = 0;

// "Kérem várjon": a grey copy two pixels behind the black one.
class ShadowTitle : public QWidget {
public:
    ShadowTitle(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
    {
        QFont f = font();
        f.setPointSize(16);
        f.setBold(true);
        setFont(f);
        setMinimumHeight(QFontMetrics(f).height() + 6);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Shrinking by two pixels keeps the shifted grey copy inside the widget.
        const QRect r = rect().adjusted(0, 0, -2, -2);
        p.setPen(Qt::gray);
        p.drawText(r.translated(2, 2), Qt::AlignLeft | Qt::AlignVCenter, m_text);
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
};

} // namespace

QString TfrmPatientLog::caption()
{
    return tr("Gyógyszerkölcsönhatások keresése a betegforgalmi naplóban");
}

QString TfrmPatientLog::reportCaption()
{
    return tr("Gyógyszerkölcsönhatás-vizsgálat eredménye a betegforgalmi napló alapján");
}

TfrmPatientLog::TfrmPatientLog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPatientLog"));
    setWindowTitle(caption());
    // Only the first window becomes the instance, and later windows leave it unchanged.
    if (!s_instance)
        s_instance = this;
    auto *layout = new QVBoxLayout(this);

    m_pnlProgress = new QWidget(this);
    auto *progress = new QVBoxLayout(m_pnlProgress);
    progress->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->addWidget(new ShadowTitle(tr("Kérem várjon"), m_pnlProgress));
    texts->addWidget(new QLabel(tr("A felírt gyógyszerek adatainak kiértékelése folyamatban van"), m_pnlProgress));
    top->addLayout(texts, 1);
    // Without the animation file no label is made and m_movie stays null.
    const QString gif = programDir() + QStringLiteral("html/progress.gif");
    if (QFileInfo::exists(gif)) {
        m_movie = new QLabel(m_pnlProgress);
        auto *movie = new QMovie(gif, QByteArray(), m_movie);
        m_movie->setMovie(movie);
        movie->start();
        top->addWidget(m_movie);
    }
    progress->addLayout(top);
    m_bar = new QProgressBar(m_pnlProgress);
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    progress->addWidget(m_bar);
    m_lbCount = new QLabel(tr("Megvizsgált gyógyszerírások: "), m_pnlProgress);
    m_lbRemaining = new QLabel(tr("Becsült hátralévő idő:"), m_pnlProgress);
    m_lbContra = new QLabel(tr("Ellenjavallat szintű kölcsönhatások száma:"), m_pnlProgress);
    m_lbContra->setStyleSheet(QStringLiteral("color: red"));
    m_lbOther = new QLabel(tr("Egyéb kölcsönhatások száma: "), m_pnlProgress);
    for (QLabel *l : {m_lbCount, m_lbRemaining, m_lbContra, m_lbOther})
        progress->addWidget(l);
    layout->addWidget(m_pnlProgress);

    m_lbIdle = new QLabel(tr("Válassza ki a betegforgalmi napló jelentést: a program megkeresi benne a páciensek "
                             "gyógyszerei közötti kölcsönhatásokat."),
                          this);
    m_lbIdle->setWordWrap(true);
    layout->addWidget(m_lbIdle);
    auto *buttons = new QHBoxLayout;
    m_btnChoose = new QPushButton(tr("Betegforgalmi napló vizsgálata"), this);
    m_btnCancel = new QPushButton(tr("Mégsem"), this);
    buttons->addStretch(1);
    buttons->addWidget(m_btnChoose);
    buttons->addWidget(m_btnCancel);
    layout->addLayout(buttons);
    connect(m_btnChoose, &QPushButton::clicked, this, &TfrmPatientLog::chooseAndAnalyse);
    // While a run exists the button cancels it, otherwise it closes the window. setRunning()
    // changes its text to match.
    connect(m_btnCancel, &QPushButton::clicked, this, [this] {
        if (m_run)
            cancel();
        else
            close();
    });
    setRunning(false);
    resize(480, sizeHint().height());
}

TfrmPatientLog::~TfrmPatientLog()
{
    // This covers the window being destroyed while analyse() is still inside its loop.
    if (m_run) {
        m_run->cancel();
        m_run->wait();
    }
    if (s_instance == this)
        s_instance = nullptr;
}

TfrmPatientLog *TfrmPatientLog::instance()
{
    return s_instance;
}

int TfrmPatientLog::lastPatientCount()
{
    return s_lastPatients;
}

void TfrmPatientLog::setRunning(bool running)
{
    m_pnlProgress->setVisible(running);
    m_btnChoose->setVisible(!running);
    m_lbIdle->setVisible(!running);
    m_btnCancel->setText(running ? tr("Mégsem") : tr("Bezárás"));
    // The height follows what is shown; the width stays as the window has it.
    const int width = qMax(this->width(), 480);
    QLayout *box = layout();
    box->activate();
    // A layout with height-for-width content, such as the word-wrapped idle label, needs
    // totalHeightForWidth() for its true height.
    resize(width, box->hasHeightForWidth() ? box->totalHeightForWidth(width) : sizeHint().height());
}

void TfrmPatientLog::showProgress(const AnalysisProgress &p)
{
    // qMax keeps the bar's range non-empty while the total is still 0.
    m_bar->setMaximum(qMax(1, p.total));
    m_bar->setValue(p.done);
    m_lbCount->setText(tr("Megvizsgált gyógyszerírások: ") + QLatin1Char(' ') + progressCountText(p.done, p.total));
    // The remaining time appears only from 11 patients on, and the finding counts also stay hidden
    // while both are zero.
    if (p.done >= 11) {
        m_lbRemaining->setText(tr("Becsült hátralévő idő:") + remainingTimeText(p));
        m_lbRemaining->show();
        if (p.contraindicated + p.other > 0) {
            m_lbContra->setText(tr("Ellenjavallat szintű kölcsönhatások száma:") + QString::number(p.contraindicated));
            m_lbOther->setText(tr("Egyéb kölcsönhatások száma: ") + QString::number(p.other));
            m_lbContra->show();
            m_lbOther->show();
        }
    }
}

void TfrmPatientLog::chooseAndAnalyse()
{
    const QString file =
        patientLogDialogs().openFile(this, tr("A betegforgalmi napló jelentés kiválasztása"), QDir::rootPath());
    if (!file.isEmpty())
        analyse(file);
}

void TfrmPatientLog::cancel()
{
    if (m_run)
        m_run->cancel();
}

void TfrmPatientLog::analyse(const QString &logPath)
{
    // A second call during a run is ignored, as is a path that is not a regular file.
    if (m_run || !QFileInfo(logPath).isFile())
        return;
    // The worker opens its own connection from this path, so the shared connection is only checked
    // here.
    Database *db = sharedConnection();
    if (!db || !db->isOpen()) {
        writeDiaryError(QStringLiteral("patientLog"), QStringLiteral("no open database"));
        return;
    }
    // A window hidden at the start is shown for the run and hidden again afterwards, and the
    // report then belongs to the parent.
    const bool wasVisible = isVisible();
    m_lbRemaining->hide();
    m_lbContra->hide();
    m_lbOther->hide();
    m_lbCount->show();
    m_lbCount->setText(tr("Megvizsgált gyógyszerírások: "));
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    setRunning(true);
    if (!wasVisible)
        show();

    auto *run = new PatientLogRun(logPath, db->path(), this);
    // m_run is a QPointer, so it turns null when the run is deleted below, and isRunning()
    // follows.
    m_run = run;
    PatientLogOutcome outcome;
    QEventLoop loop;
    connect(run, &PatientLogRun::progress, this, &TfrmPatientLog::showProgress);
    // The signal comes from the worker thread, so this lambda runs queued inside loop.exec(),
    // while outcome and loop still exist.
    connect(run, &PatientLogRun::finished, &loop, [&](const PatientLogOutcome &o) {
        outcome = o;
        loop.quit();
    });
    run->start();
    loop.exec();
    // finished is emitted at the very end of the thread's work, but deleting the run needs the
    // thread to have fully ended.
    run->wait();
    delete run;

    setRunning(false);
    if (!wasVisible)
        hide();
    // The signal goes out for every outcome, cancelled and failed ones included.
    emit analysisEnded(outcome);
    const AnalysisResult &r = outcome.result;
    if (r.cancelled)
        return;
    if (r.noData) {
        patientLogDialogs().warning(this, noPrescriptionDataMessage());
        return;
    }
    // An empty path here means opening the database, reading the log or writing the report failed,
    // and outcome.error holds the reason.
    if (outcome.pagePath.isEmpty()) {
        patientLogDialogs().error(this, tr("A betegforgalmi napló nem dolgozható fel: ") + outcome.error);
        return;
    }
    s_lastPatients = r.patients;
    QWidget *owner = wasVisible ? this : parentWidget();
    patientLogDialogs().showReport(outcome.pagePath, reportCaption(), 790, owner);
}

} // namespace tavrex
