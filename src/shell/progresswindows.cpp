/*
 * Progress windows. TfrmProcess shows a bar with an optional cancel button, and TfrmProcessNew can
 * swap the bar for a panel with an animation, a message and a close button. Each kind is tied to
 * its own static ProcessFlags: cancellable decides whether the button is shown, and the button
 * sets cancelled for the working code to read. Callers open the window with procFormInit, may
 * raise the maximum with procIncrease, advance with procFormStep, and close it with procFormInit
 * at a position at or past the maximum.
 */
#include "shell/progresswindows.h"

#include "core/appdirs.h"
#include "core/diary.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tavrex {

// One flag set shared by all plain progress windows; it is created on first use and lasts until
// the program ends.
ProcessFlags &processFlags()
{
    static ProcessFlags flags;
    return flags;
}

// A separate set for TfrmProcessNew, so a cancel in one kind of window is not seen by the other.
ProcessFlags &processNewFlags()
{
    static ProcessFlags flags;
    return flags;
}

TfrmProcess::TfrmProcess(QWidget *parent) : TfrmProcess(parent, processFlags()) {}

TfrmProcess::TfrmProcess(QWidget *parent, ProcessFlags &flags)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint), m_flags(flags)
{
    setWindowTitle(tr("Kérem várjon..."));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    m_barArea = new QWidget(this);
    auto *barLayout = new QVBoxLayout(m_barArea);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(6);
    m_bar = new QProgressBar(m_barArea);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(22);
    barLayout->addWidget(m_bar);
    m_cancel = new QPushButton(tr("Mégsem"), m_barArea);
    m_cancel->setFixedHeight(23);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_cancel);
    row->addStretch();
    barLayout->addLayout(row);
    layout->addWidget(m_barArea);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_flags.cancelled = true; });
    // The starting height assumes the cancel button is shown; procFormInit sets the fixed height
    // for the actual case.
    resize(360, clientHeightFor(true));
}

// Centres on the whole virtual desktop, which may span several screens.
void TfrmProcess::placeWindow()
{
    // Centred on the desktop.
    if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect desk = s->availableVirtualGeometry();
        move(desk.center() - QPoint(width() / 2, height() / 2));
    }
}

// Maximum and position are clamped to non-negative values, so maximum 10 with position 12 shows
// 10. The window is shown only while position is below maximum and show is true; otherwise it
// closes, as with maximum 0 and position 0. With m_keepPosition set, a window that is already
// visible stays where it is instead of being re-centred.
void TfrmProcess::procFormInit(const QString &message, int maximum, bool show, int position)
{
    m_bar->setMaximum(qMax(0, maximum));
    m_bar->setValue(qBound(0, position, qMax(0, maximum)));
    if (position < maximum && show) {
        setWindowTitle(message.isEmpty() ? tr("Kérem várjon...") : message);
        m_cancel->setVisible(m_flags.cancellable);
        const QPoint keep = pos();
        const bool wasVisible = isVisible();
        setFixedHeight(clientHeightFor(m_flags.cancellable));
        if (m_keepPosition && wasVisible)
            move(keep);
        else
            placeWindow();
        QDialog::show();
        m_onScreen = true;
    } else {
        m_onScreen = false;
        close();
    }
    // Lets the window paint and a pending cancel click arrive before the caller goes back to work.
    QCoreApplication::processEvents();
}

// While the window is on screen, n steps are added to the maximum. Otherwise the bar restarts at 0
// of n.
void TfrmProcess::procIncrease(const QString &message, int n)
{
    if (!message.isEmpty())
        setWindowTitle(message);
    if (m_onScreen) {
        m_bar->setMaximum(m_bar->maximum() + n);
    } else {
        m_bar->setMaximum(qMax(0, n));
        m_bar->setValue(0);
    }
}

void TfrmProcess::procFormStep(const QString &message)
{
    if (!message.isEmpty())
        setWindowTitle(message);
    // Steps stop at the maximum.
    if (m_bar->value() < m_bar->maximum())
        m_bar->setValue(m_bar->value() + 1);
}

// Keeps m_onScreen false however the window is closed, so the next procIncrease restarts the bar.
void TfrmProcess::closeEvent(QCloseEvent *event)
{
    m_onScreen = false;
    QDialog::closeEvent(event);
}

TfrmProcessNew::TfrmProcessNew(QWidget *parent) : TfrmProcess(parent, processNewFlags())
{
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_infoPanel = new QWidget(this);
    // White like the animation's own background.
    QPalette pal = m_infoPanel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    m_infoPanel->setPalette(pal);
    m_infoPanel->setAutoFillBackground(true);
    auto *infoLayout = new QHBoxLayout(m_infoPanel);
    infoLayout->setContentsMargins(6, 6, 6, 6);
    m_animation = new QLabel(m_infoPanel);
    m_animation->setFixedSize(48, 48);
    m_info = new QLabel(m_infoPanel);
    m_info->setWordWrap(true);
    m_close = new QPushButton(tr("Bezár"), m_infoPanel);
    infoLayout->addWidget(m_animation);
    infoLayout->addWidget(m_info, 1);
    infoLayout->addWidget(m_close);
    m_infoPanel->hide();
    layout()->addWidget(m_infoPanel);
    // Closing through this button deletes the window; closing through procFormInit does not.
    connect(m_close, &QPushButton::clicked, this, [this] {
        setAttribute(Qt::WA_DeleteOnClose);
        close();
    });
}

// Centres on the available area of a single screen, unlike the base class.
void TfrmProcessNew::placeWindow()
{
    // Centred on the screen the window is on.
    if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

QString TfrmProcessNew::animationPath()
{
    return programDir() + QStringLiteral("res/loading.gif");
}

// Hides the bar, shows the info panel and lifts the fixed height set by procFormInit, so the
// window can shrink to 76 px. The QMovie is created once and reused. A missing or invalid file is
// written to the diary, and the panel is then shown without animation.
void TfrmProcessNew::showAnimation(const QString &message, const QString &info)
{
    if (!message.isEmpty())
        setWindowTitle(message);
    m_barArea->hide();
    m_info->setText(info);
    m_infoPanel->show();
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    resize(width(), 76);
    const QString path = animationPath();
    if (!m_movie) {
        m_movie = new QMovie(this);
        m_animation->setMovie(m_movie);
    }
    m_movie->stop();
    m_movie->setFileName(path);
    if (!QFileInfo(path).isFile() || !m_movie->isValid()) {
        writeDiary(QStringLiteral("LOADINGAVI >")
                   + (QFileInfo(path).isFile() ? m_movie->lastErrorString() : QStringLiteral("file missing: ") + path));
    } else {
        m_movie->start();
    }
    if (!isVisible()) {
        placeWindow();
        QDialog::show();
    }
    m_onScreen = true;
    QCoreApplication::processEvents();
}

} // namespace tavrex
