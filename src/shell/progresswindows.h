#pragma once
// The progress windows: a caption, a progress bar and a "Mégsem" button that
// sets a program-wide cancel flag which the running operation polls.
// TfrmProcessNew also stays on top and can show an animation with a text.
#include <QDialog>

class QLabel;
class QMovie;
class QProgressBar;
class QPushButton;
class QWidget;

namespace tavrex {

// The flags of one progress window: whether "Mégsem" is offered, and
// whether it was pressed.
struct ProcessFlags {
    bool cancellable = false;
    bool cancelled = false;
};
ProcessFlags &processFlags();     // TfrmProcess
ProcessFlags &processNewFlags();  // TfrmProcessNew

class TfrmProcess : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProcess(QWidget *parent = nullptr);

    // Sets maximum and position. While position < maximum and show: the
    // caption (or "Kérem várjon..."), "Mégsem" when cancellable, the height,
    // shown and on screen; otherwise off screen and closed.
    void procFormInit(const QString &message, int maximum, bool show, int position = 0);
    // On screen the maximum grows by n, otherwise the bar restarts at 0 of n.
    void procIncrease(const QString &message, int n);
    // Optional new caption; one step further.
    void procFormStep(const QString &message = {});
    bool IsInScreen() const { return m_onScreen; }

    QProgressBar *progressBar() const { return m_bar; }
    QPushButton *cancelButton() const { return m_cancel; }
    static int clientHeightFor(bool withButton) { return withButton ? 69 : 46; }

protected:
    TfrmProcess(QWidget *parent, ProcessFlags &flags);
    virtual void placeWindow();
    void closeEvent(QCloseEvent *event) override;

    ProcessFlags &m_flags;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    QWidget *m_barArea;
    bool m_onScreen = false;
    bool m_keepPosition = false;
};

class TfrmProcessNew : public TfrmProcess {
    Q_OBJECT
public:
    explicit TfrmProcessNew(QWidget *parent = nullptr);

    // Keep the window where it is when it is resized by procFormInit.
    void setKeepPosition(bool keep) { m_keepPosition = keep; }
    // Hides the bar and shows the information panel with the text and the
    // loading animation; "Bezár" closes and frees the window.
    void showAnimation(const QString &message, const QString &info);
    QMovie *movie() const { return m_movie; }
    QLabel *infoLabel() const { return m_info; }
    QPushButton *closeButton() const { return m_close; }
    // File of the loading animation.
    static QString animationPath();

protected:
    void placeWindow() override;

private:
    QWidget *m_infoPanel;
    QLabel *m_animation;
    QLabel *m_info;
    QPushButton *m_close;
    QMovie *m_movie = nullptr;
};

} // namespace tavrex
