#pragma once
// The loading window: start-up progress, the intro page, the install panel
// and the start panel with its "Indítás" button.
#include "core/installer.h"
#include "core/runoptions.h"
#include "shell/movecontrol.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QWebEngineView;

namespace tavrex {

class Tfrmload : public QWidget
{
    Q_OBJECT

public:
    static constexpr int windowWidth = 760;
    static constexpr int startClientHeight = 81;
    static constexpr int heightSlideMs = 3000;
    static constexpr int hintSlideMs = 3500;

    // Registers itself as the receiver of loadStep() until destroyed.
    explicit Tfrmload(const RunState &state, QWidget *parent = nullptr);
    ~Tfrmload() override;

    // Advances the start-up progress by one; at or above the maximum the
    // completion runs (again on every later call).
    void loadStep();
    int progressPosition() const { return m_position; }

    // Install panel: suggested folder in the field; the panel and its hint are
    // shown only when that folder lies on another drive than the program.
    void prepareInstallPanel();
    // Chooses and loads the intro page (not for an install run). Returns the
    // page chosen, empty when none. A window not shown loads it when it is
    // first shown: a start without the loading window does not wait for it.
    QString loadIntroPage();

    // Installs by copying the program folder into the folder of the field
    // text. False with the error-box text when the target cannot be written.
    bool installTo(const QString &folderText, QString *errorMessage);
    // Progress callbacks that drive the install panel's copy line and bar.
    InstallProgress installProgress();
    // Shows the install panel in its copying state (the install run of the
    // start-up uses it too) and back.
    void setCopying(bool copying);

    // Target height of the window (screen height - 60).
    int targetHeight() const { return m_targetHeight; }

    // Called by the start button before the window closes (set by start-up).
    std::function<void()> onStart;
    // Where the install panel's suggestion comes from (suggestInstallDir()).
    std::function<QString()> suggestFolder;

    // Parts for the start-up sequence and tests.
    QWidget *progressBand() const { return m_band; }
    QProgressBar *progressBar() const { return m_progress; }
    QWidget *installPanel() const { return m_pnlInstall; }
    QWidget *startPanel() const { return m_pnlStart; }
    QLabel *installHint() const { return m_lbInstallHint; }
    QLabel *startHint() const { return m_lbStartHint; }
    QPushButton *startButton() const { return m_btnStart; }
    QPushButton *installButton() const { return m_btnInstall; }
    QLineEdit *folderField() const { return m_edFolder; }
    QLabel *copyLine() const { return m_lbCopy; }
    QProgressBar *installBar() const { return m_pbInstall; }
    QWebEngineView *browser() const { return m_wbLoad; }

public slots:
    void startProgram();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildBand();
    void buildInstallPanel();
    void buildStartPanel();
    void completion();
    void slideHint(QLabel *hint, QWidget *button);
    void slideHeight();
    void browseFolder();
    void installClicked();
    void layoutPanels();

    RunState m_state;
    int m_position = 0;
    int m_targetHeight = 0;
    qint64 m_installScale = 1;

    QWidget *m_band = nullptr;
    QLabel *m_picture = nullptr;
    QProgressBar *m_progress = nullptr;

    QWidget *m_pnlInstall = nullptr;
    QWidget *m_folderRow = nullptr;
    QLineEdit *m_edFolder = nullptr;
    QPushButton *m_btnBrowse = nullptr;
    QPushButton *m_btnInstall = nullptr;
    QToolButton *m_btnCloseInstall = nullptr;
    QLabel *m_lbInstallHint = nullptr;
    QLabel *m_lbCopy = nullptr;
    QProgressBar *m_pbInstall = nullptr;

    QWidget *m_pnlStart = nullptr;
    QPushButton *m_btnStart = nullptr;
    QToolButton *m_picStart = nullptr;
    QLabel *m_lbStartHint = nullptr;

    QWebEngineView *m_wbLoad = nullptr;
    QString m_introPending; // chosen while the window was hidden
    QPointer<TmoveControl> m_heightSlide;
};

} // namespace tavrex
