#pragma once
// TfrmPrint, the print window ("Nyomtatás"): the preview of a prepared page
// report at page width, the printer list (the system's printers and printing
// into a PDF file) with the copy count, the print and pencil buttons, and the
// bottom panel that invites the user to edit the own header with a hint
// sliding in from the right. Not modal; freed when closed.
#include "shell/printing/preparedreport.h"

#include <QDateTime>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class QPushButton;
class QSpinBox;
class QToolButton;
class QUrl;

namespace tavrex {

class ActionList;
class TqmtButtons;

class TfrmPrint : public QWidget
{
    Q_OBJECT
public:
    static constexpr int hintSlideMs = 2500;
    static constexpr int hintTickMs = 50;

    explicit TfrmPrint(QWidget *parent = nullptr);
    ~TfrmPrint() override;

    // The whole print flow for a page file: converts it, prepares the report
    // and shows the window. Returns the window, or null when nothing is shown
    // (no page file, no template, or an error: then the diary line
    // "error.frmPrint.showForm > …" and the message "Ezt az oldalt nem lehet
    // kinyomtatni.", shown over parent or the active window). The window
    // has no parent and lives until it is closed.
    static TfrmPrint *printPage(const QString &htmlFile, QWidget *parent = nullptr);

    // Shows a prepared report in the preview and starts the hint.
    void showReport(std::unique_ptr<PreparedReport> report);

    QTextDocument *richText() { return &m_richText; }
    PreparedReport *report() const { return m_report.get(); }
    QPrintPreviewWidget *preview() const { return preview1; }
    QComboBox *printerList() const { return cbPrinter; }
    QSpinBox *copies() const { return edCopies; }
    TqmtButtons *buttons() const { return btnsPrint; }
    QWidget *headerPanel() const { return pnlHeader; }
    QPushButton *editHeaderButton() const { return btnEditHeader; }
    QLabel *hintLabel() const { return lbHint; }
    QCheckBox *hideHintBox() const { return cbHideHint; }
    QToolButton *closePanelButton() const { return btnClosePanel; }
    // The line that tells where a PDF file went.
    QLabel *savedLine() const { return lbSaved; }
    bool hintSliding() const { return m_hintTimer.isActive(); }
    // Where the hint's left edge stops.
    int hintTarget() const;

    // The entry of the printer list that prints into a PDF file.
    static QString pdfPrinterName();
    // "Nyomtatás": prints the report on the chosen printer with the copy
    // count, or into a PDF file. True when printed.
    bool printReport();
    // "Fejléc szerkesztése": the default header copied on first use, then the
    // header opened with its associated program.
    void editHeader();
    // The pencil: "printRtf.rtf" opened with its associated program.
    void editPrintRtf();

    // The file "Nyomtatás PDF-fájlba" writes (asked from the user unless
    // replaced; empty cancels).
    static std::function<QString(QWidget *parent)> &pdfFileChooser();
    // Opens a file with the program the system associates with it
    // (QDesktopServices unless replaced).
    static std::function<bool(const QUrl &)> &fileOpener();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showSaved(const QString &file);
    QLabel *lbSaved = nullptr;
    QString m_savedFile;

    void buildTopBand();
    void buildHeaderPanel();
    void startHint();
    void hintTick();
    void saveHintSetting();
    void closeHeaderPanel();
    void paintPreview(QPrinter *printer);

    QTextDocument m_richText; // the hidden rich-text control
    std::unique_ptr<PreparedReport> m_report;
    std::unique_ptr<QPrinter> m_previewPrinter;
    ActionList *m_actions = nullptr;
    QComboBox *cbPrinter = nullptr;
    QSpinBox *edCopies = nullptr;
    TqmtButtons *btnsPrint = nullptr;
    QPrintPreviewWidget *preview1 = nullptr;
    QWidget *pnlHeader = nullptr;
    QPushButton *btnEditHeader = nullptr;
    QLabel *lbHint = nullptr;
    QCheckBox *cbHideHint = nullptr;
    QToolButton *btnClosePanel = nullptr;
    QTimer m_hintTimer;
    QDateTime m_hintEnd;
};

} // namespace tavrex
