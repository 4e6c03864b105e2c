/*
 * The print window of a prepared page report. The constructor builds the white top band (print and
 * pencil actions on a hover bar, the printer list ending in the PDF entry, and the copy count), a
 * hidden saved-file line, the preview and the header panel with its sliding hint. printPage
 * creates a window without a parent and lets preparePagePrint fill its rich-text document and
 * return the report; showReport stores the report, and the preview draws it through paintPreview.
 * printReport paints the same report on a high-resolution printer or into a file from
 * pdfFileChooser. fileOpener opens saved PDFs, the header and the pencil file; the hide-hint
 * choice is saved when the panel or the window closes.
 */
#include "shell/frmprint.h"

#include "core/diary.h"
#include "core/files.h"
#include "core/settings.h"
#include "shell/actionlist.h"
#include "shell/hintslide.h"
#include "shell/printing/pageprint.h"
#include "shell/qmtbuttons.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace tavrex {

namespace {

// Marks the printer list's entry that prints into a PDF file.
constexpr int kPdfRole = Qt::UserRole + 1;

// Used in two places: printPage shows it over the caller's parent or the active window, and
// printReport shows it over the print window itself.
void showPrintError(QWidget *parent)
{
    QMessageBox::warning(parent, QStringLiteral("Tavrex"),
                         QCoreApplication::translate("TfrmPrint", "Ezt az oldalt nem lehet kinyomtatni."));
}

} // namespace

// A function-local static returned by reference, so one assignment replaces the chooser for every
// window. The default dialog suggests "nyomtatas.pdf" in personalDir(). If the chooser returns an
// empty string, or is cleared, printReport stops without printing.
std::function<QString(QWidget *)> &TfrmPrint::pdfFileChooser()
{
    static std::function<QString(QWidget *)> chooser = [](QWidget *parent) {
        return QFileDialog::getSaveFileName(parent, tr("Nyomtatás PDF-fájlba"),
                                            personalDir() + QStringLiteral("nyomtatas.pdf"),
                                            tr("PDF-fájl (*.pdf)"));
    };
    return chooser;
}

// Also replaceable by assignment. Every caller checks that it is not empty before calling, so a
// cleared opener turns the links and the edit buttons into no-ops.
std::function<bool(const QUrl &)> &TfrmPrint::fileOpener()
{
    static std::function<bool(const QUrl &)> opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

// Only the caption of the last printer-list entry. That entry is recognised by its kPdfRole flag,
// not by this text, so a system printer with the same name still prints normally.
QString TfrmPrint::pdfPrinterName()
{
    return tr("Nyomtatás PDF-fájlba");
}

// Qt::Window makes this a top-level window even when it has a parent. WA_DeleteOnClose deletes it
// on close, so a pointer returned by printPage must not be used after the window has closed.
TfrmPrint::TfrmPrint(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmPrint"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Nyomtatás"));

    // Used only by the preview, at screen resolution; printReport builds its own high-resolution
    // printer.
    m_previewPrinter = std::make_unique<QPrinter>(QPrinter::ScreenResolution);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The build helpers find this QVBoxLayout through layout(), so it must exist before they run.
    // The order of the calls gives the top-to-bottom order: band, saved line, preview (stretch 1),
    // header panel.
    buildTopBand();
    preview1 = new QPrintPreviewWidget(m_previewPrinter.get(), this);
    preview1->setObjectName(QStringLiteral("preview1"));
    // Each preview refresh calls paintPreview; until showReport stores a report, the preview stays
    // empty.
    connect(preview1, &QPrintPreviewWidget::paintRequested, this, &TfrmPrint::paintPreview);
    // Where a PDF file went, with the links that open it and its folder.
    lbSaved = new QLabel(this);
    lbSaved->setObjectName(QStringLiteral("lbSaved"));
    lbSaved->setTextFormat(Qt::RichText);
    lbSaved->setWordWrap(true);
    lbSaved->setStyleSheet(QStringLiteral("QLabel { background: #eef6e8; border-top: 1px solid #b8d4a8; padding: 4px 8px; }"));
    lbSaved->hide();
    connect(lbSaved, &QLabel::linkActivated, this, [this](const QString &link) {
        // Only "folder" opens the containing directory; any other link ("open") opens the file
        // itself. Nothing happens before a PDF has been saved.
        if (m_savedFile.isEmpty() || !fileOpener())
            return;
        fileOpener()(QUrl::fromLocalFile(link == QLatin1String("folder") ? QFileInfo(m_savedFile).absolutePath()
                                                                          : m_savedFile));
    });
    layout->addWidget(lbSaved);
    layout->addWidget(preview1, 1);
    buildHeaderPanel();

    // The hint moves once every 50 ms; hintTick works out the remaining steps from the wall-clock
    // end time.
    m_hintTimer.setInterval(hintTickMs);
    connect(&m_hintTimer, &QTimer::timeout, this, &TfrmPrint::hintTick);

    // The 820×900 default is shrunk to fit the primary screen's free area minus 40×60. For
    // example, a 1366×728 area gives 820×668.
    QSize size(820, 900);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    resize(size);
}

TfrmPrint::~TfrmPrint() = default;

void TfrmPrint::buildTopBand()
{
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    top->setAutoFillBackground(true);
    QPalette white = top->palette();
    white.setColor(QPalette::Window, Qt::white);
    top->setPalette(white);
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(4, 0, 8, 0);

    m_actions = new ActionList(this);
    QAction *actPrint = m_actions->createAction(QStringLiteral("actPrint"), tr("Nyomtatás"));
    QAction *actPencil = m_actions->createAction(QStringLiteral("actPencil"), tr("Szöveg módosítása"));
    // The lambda discards printReport's bool; a failure has already shown its own message.
    connect(actPrint, &QAction::triggered, this, [this] { printReport(); });
    connect(actPencil, &QAction::triggered, this, &TfrmPrint::editPrintRtf);
    btnsPrint = TqmtButtons::createHoverBar(m_actions, top);
    btnsPrint->setObjectName(QStringLiteral("btnsPrint"));
    // The third field of each line names an action created just above, so the buttons trigger
    // actPrint and actPencil.
    btnsPrint->setLines({tr("Nyomtatás") + QStringLiteral("|printer.bmp|actPrint|T"),
                         tr("Szöveg módosítása") + QStringLiteral("|pencil.bmp|actPencil")});
    btnsPrint->build(0);

    cbPrinter = new QComboBox(top);
    cbPrinter->setObjectName(QStringLiteral("cbPrinter"));
    // The system printers come first and the PDF entry is appended last with the kPdfRole flag.
    // Index 0 is therefore the first system printer, or the PDF entry when the system has no
    // printers.
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    cbPrinter->addItems(printers);
    cbPrinter->addItem(pdfPrinterName());
    cbPrinter->setItemData(cbPrinter->count() - 1, true, kPdfRole);
    cbPrinter->setCurrentIndex(0);
    cbPrinter->setMinimumWidth(220);
    edCopies = new QSpinBox(top);
    edCopies->setObjectName(QStringLiteral("edCopies"));
    edCopies->setRange(1, 99);
    edCopies->setValue(1);

    row->addWidget(btnsPrint);
    row->addStretch(1);
    row->addWidget(new QLabel(tr("Nyomtató:"), top));
    row->addWidget(cbPrinter);
    row->addSpacing(12);
    row->addWidget(new QLabel(tr("Példányszám:"), top));
    row->addWidget(edCopies);
    // The cast relies on the constructor having installed a QVBoxLayout before calling this.
    static_cast<QVBoxLayout *>(layout())->addWidget(top);
}

void TfrmPrint::buildHeaderPanel()
{
    pnlHeader = new QWidget(this);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    auto *rows = new QVBoxLayout(pnlHeader);
    rows->setContentsMargins(10, 6, 6, 8);
    rows->setSpacing(4);

    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(tr("Saját fejléc elhelyezése a nyomtatványon"), pnlHeader);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    btnClosePanel = new QToolButton(pnlHeader);
    btnClosePanel->setObjectName(QStringLiteral("btnClosePanel"));
    btnClosePanel->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    btnClosePanel->setAutoRaise(true);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    titleRow->addWidget(btnClosePanel);

    auto *buttonRow = new QHBoxLayout;
    btnEditHeader = new QPushButton(tr("Fejléc szerkesztése"), pnlHeader);
    btnEditHeader->setObjectName(QStringLiteral("btnEditHeader"));
    btnEditHeader->setAutoDefault(false);
    buttonRow->addWidget(btnEditHeader);
    buttonRow->addStretch(1);

    cbHideHint = new QCheckBox(tr("Ne jelenjen meg többet ez az üzenet"), pnlHeader);
    cbHideHint->setObjectName(QStringLiteral("cbHideHint"));

    rows->addLayout(titleRow);
    rows->addLayout(buttonRow);
    rows->addWidget(cbHideHint);

    // The hint stands outside the layout: it slides along the button's row.
    lbHint = new QLabel(tr("<--Kattintson ide a saját fejléc szerkesztéséhez!"), pnlHeader);
    lbHint->setObjectName(QStringLiteral("lbHint"));
    QFont hintFont = lbHint->font();
    hintFont.setBold(true);
    lbHint->setFont(hintFont);
    lbHint->setStyleSheet(QStringLiteral("color: #c2362e;"));
    // Sized now so the label has a height before it is first placed; startHint sizes it again.
    lbHint->adjustSize();
    lbHint->hide();

    connect(btnEditHeader, &QPushButton::clicked, this, &TfrmPrint::editHeader);
    connect(btnClosePanel, &QToolButton::clicked, this, &TfrmPrint::closeHeaderPanel);
    // Added last, so the panel sits below the preview.
    static_cast<QVBoxLayout *>(layout())->addWidget(pnlHeader);
}

TfrmPrint *TfrmPrint::printPage(const QString &htmlFile, QWidget *parent)
{
    // The parent is used only for the error message. The active window may also be null, and then
    // the message has no parent.
    if (!parent)
        parent = QApplication::activeWindow();
    // The window stands on its own: closing the window it was printed from
    // leaves it open. The parent only owns the error message.
    auto *window = new TfrmPrint(nullptr);
    try {
        // A null report means there is nothing to print. The window is discarded without a message
        // or a diary line.
        std::unique_ptr<PreparedReport> report = preparePagePrint(htmlFile, *window->richText());
        if (!report) {
            delete window;
            return nullptr;
        }
        window->showReport(std::move(report));
        return window;
    } catch (const std::exception &e) {
        delete window;
        writeDiaryError(QStringLiteral("frmPrint.showForm"), QString::fromUtf8(e.what()));
        showPrintError(parent);
        return nullptr;
    }
}

// Replaces any earlier report. updatePreview repaints through paintPreview.
void TfrmPrint::showReport(std::unique_ptr<PreparedReport> report)
{
    m_report = std::move(report);
    preview1->updatePreview();
    preview1->fitToWidth();
    show();
    raise();
    activateWindow();
    // Pending events run after show() so that the window and button geometry read by startHint is
    // current.
    QCoreApplication::processEvents();
    if (readUserBool(QString(settingkeys::editHeaderPanel), settingkeys::editHeaderPanelDefault))
        startHint();
    else
        lbHint->hide();
}

void TfrmPrint::paintPreview(QPrinter *printer)
{
    if (m_report)
        m_report->paint(*printer);
}

// The hint stops 16 pixels right of the edit button's right edge. For example, a button at x=10
// that is 120 wide gives 146.
int TfrmPrint::hintTarget() const
{
    return btnEditHeader->x() + btnEditHeader->width() + 16;
}

void TfrmPrint::startHint()
{
    lbHint->adjustSize();
    // The hint starts just past the window's right edge, centred vertically on the button. For
    // example, a button at y=30 and 26 high with a 16-high label gives y=35.
    lbHint->move(width() + 1, btnEditHeader->y() + (btnEditHeader->height() - lbHint->height()) / 2);
    lbHint->show();
    lbHint->raise();
    m_hintEnd = QDateTime::currentDateTime().addMSecs(hintSlideMs);
    m_hintTimer.start();
}

void TfrmPrint::hintTick()
{
    const qint64 msLeft = QDateTime::currentDateTime().msecsTo(m_hintEnd);
    // The ticks left are rounded up, so 1230 ms gives ceil(24.6)=25. After the end time it is 0,
    // which hands hintSlideStep the last step.
    const int ticksLeft = msLeft > 0 ? int(std::ceil(double(msLeft) / hintTickMs)) : 0;
    const int target = hintTarget();
    const int x = hintSlideStep(lbHint->x(), target, ticksLeft);
    lbHint->move(x, lbHint->y());
    // The timer stops only when the step returns exactly the target x.
    if (x == target)
        m_hintTimer.stop();
}

void TfrmPrint::saveHintSetting()
{
    // The stored value is the inverse of the box: ticked means the next showReport will not start
    // the hint.
    writeUserBool(QString(settingkeys::editHeaderPanel), !cbHideHint->isChecked());
}

void TfrmPrint::closeHeaderPanel()
{
    saveHintSetting();
    m_hintTimer.stop();
    // Hides the panel for this window only; each new window builds it visible again.
    pnlHeader->hide();
}

void TfrmPrint::closeEvent(QCloseEvent *event)
{
    m_hintTimer.stop();
    // Saves the box even when the window closes without the panel's close button. Accepting lets
    // WA_DeleteOnClose delete the window.
    saveHintSetting();
    event->accept();
}

// Returns false when there is no report, when the PDF choice is cancelled or the chooser is
// cleared, or when painting yields no pages.
bool TfrmPrint::printReport()
{
    if (!m_report)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    // The PDF entry is recognised by its flag; every other entry is passed to the printer by its
    // text.
    if (cbPrinter->currentData(kPdfRole).toBool()) {
        const QString file = pdfFileChooser() ? pdfFileChooser()(this) : QString();
        if (file.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    } else {
        printer.setPrinterName(cbPrinter->currentText());
    }
    printer.setCopyCount(edCopies->value());
    // Any count above zero counts as printed. Only PDF output gets the saved-file line.
    if (m_report->paint(printer) > 0) {
        if (printer.outputFormat() == QPrinter::PdfFormat)
            showSaved(printer.outputFileName());
        return true;
    }
    // The diary line names the chosen entry, which can also be the PDF entry.
    writeDiaryError(QStringLiteral("frmPrint.print"), cbPrinter->currentText() + QStringLiteral(": nothing printed"));
    showPrintError(this);
    return false;
}

void TfrmPrint::showSaved(const QString &file)
{
    // Kept for the linkActivated handler in the constructor, which opens this file or its folder.
    m_savedFile = file;
    // The path is shown with native separators and escaped, because the label renders rich text.
    lbSaved->setText(tr("A PDF-fájl elkészült: ") + QStringLiteral("<b>")
                     + QDir::toNativeSeparators(file).toHtmlEscaped() + QStringLiteral("</b> &nbsp; <a href=\"open\">")
                     + tr("Megnyitás") + QStringLiteral("</a> &nbsp; <a href=\"folder\">") + tr("Mappa megnyitása")
                     + QStringLiteral("</a>"));
    lbSaved->show();
}

void TfrmPrint::editHeader()
{
    const QString header = headerForEditing();
    // An empty path from headerForEditing opens nothing.
    if (!header.isEmpty() && fileOpener())
        fileOpener()(QUrl::fromLocalFile(header));
}

void TfrmPrint::editPrintRtf()
{
    const QString file = printRtfPath();
    // Opens the file only if it exists as a regular file; otherwise the button does nothing.
    if (QFileInfo(file).isFile() && fileOpener())
        fileOpener()(QUrl::fromLocalFile(file));
}

} // namespace tavrex
