/*
 * Builds the question dialog: a read-only text above a right-aligned row of buttons, where "Igen"
 * accepts, "Nem" rejects and "Súgó" shows the help text in a message box. handleText() gives the
 * dialog's native window id as a decimal string.
 */
#include "offers/windows/frmtpyesno.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrex {

TfrmTpYesNo::TfrmTpYesNo(const QString &question, const QString &help, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_text(new QPlainTextEdit(question, this))
    , m_yes(new QPushButton(tr("Igen"), this))
    , m_no(new QPushButton(tr("Nem"), this))
    , m_help(new QPushButton(tr("Súgó"), this))
    , m_helpText(help)
{
    setObjectName(QStringLiteral("frmTpYesNo"));
    setWindowTitle(tr("Kérdés"));
    m_text->setReadOnly(true);
    m_text->setObjectName(QStringLiteral("mText"));
    m_yes->setObjectName(QStringLiteral("btnYes"));
    m_no->setObjectName(QStringLiteral("btnNo"));
    m_help->setObjectName(QStringLiteral("btnHelp"));
    // "Igen" is the default button, so Enter accepts the question.
    m_yes->setDefault(true);
    // With an empty help text the help button stays hidden, so it can never open an empty message
    // box.
    m_help->setVisible(!help.isEmpty());
    connect(m_yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_no, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_help, &QPushButton::clicked, this,
            [this] { QMessageBox::information(this, windowTitle(), m_helpText); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_yes);
    buttons->addWidget(m_no);
    buttons->addWidget(m_help);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    resize(380, 160);
}

QString TfrmTpYesNo::handleText()
{
    // Asking for winId() gives the dialog a native window if it has none yet; the id is printed as
    // an unsigned 64-bit number.
    return QString::number(quint64(winId()));
}

} // namespace tavrex
