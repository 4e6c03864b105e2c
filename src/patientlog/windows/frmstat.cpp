/*
 * Builds a modal dialog with two pages on a stacked widget. Page 0 collects the county, the
 * doctor's birth year, the gender and the practice software; page 1 shows a read-only letter. Each
 * page's button accepts the dialog, so a caller runs it twice: showForm and exec, then fillSummary
 * to read the values, then showLetter and exec again. onNext guards only the first accept, using
 * missingField and reporting through patientLogDialogs().error.
 */
#include "patientlog/windows/frmstat.h"

#include "patientlog/windows/patientlogdialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavrex {

TfrmStat::TfrmStat(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmStat"));
    setWindowTitle(tr("Statisztika készítése"));
    auto *layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    auto *form = new QWidget(m_pages);
    auto *fl = new QFormLayout(form);
    cbMegye = new QComboBox(form);
    cbMegye->addItems(exportCounties());
    // Index -1 leaves the combo box blank. missingField treats that as unchosen, so the user must
    // pick an item before onNext accepts.
    cbMegye->setCurrentIndex(-1);
    edEv = new QSpinBox(form);
    edEv->setRange(1900, 2000);
    edEv->setValue(1960);
    cbNem = new QComboBox(form);
    cbNem->addItems(exportGenders());
    cbNem->setCurrentIndex(-1);
    edSoftware = new QLineEdit(form);
    fl->addRow(tr("Megye:"), cbMegye);
    fl->addRow(tr("Az orvos születési éve:"), edEv);
    fl->addRow(tr("Az orvos neme:"), cbNem);
    fl->addRow(tr("Betegnyilvántartó szoftver:"), edSoftware);
    auto *note = new QLabel(tr("Az itt megadott adatok csak a táblázatba kerülnek, a program nem küldi el őket."), form);
    note->setWordWrap(true);
    fl->addRow(note);
    btnNext = new QPushButton(tr("  Tovább"), form);
    fl->addRow(btnNext);
    m_pages->addWidget(form);
    // The form's button is the only one that checks input; the letter's button accepts directly.
    connect(btnNext, &QPushButton::clicked, this, &TfrmStat::onNext);

    auto *letterPage = new QWidget(m_pages);
    auto *ll = new QVBoxLayout(letterPage);
    mLetter = new QPlainTextEdit(letterPage);
    mLetter->setReadOnly(true);
    mLetter->setPlainText(exportLetterText());
    ll->addWidget(mLetter);
    auto *ok = new QPushButton(tr("  Tovább"), letterPage);
    ll->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    m_pages->addWidget(letterPage);
}

void TfrmStat::showForm()
{
    m_pages->setCurrentIndex(0);
    adjustSize();
}

void TfrmStat::showLetter()
{
    m_pages->setCurrentIndex(1);
    // The letter page gets a fixed 760 by 500 size, while the form page shrinks to fit its
    // contents.
    resize(760, 500);
}

QString TfrmStat::missingField() const
{
    // County is checked before gender, so when both are unset only the county message comes back.
    if (cbMegye->currentIndex() < 0)
        return tr("Kérem válassza ki azt a megyét, amelyikből a kiértékelt adatok származnak.");
    if (cbNem->currentIndex() < 0)
        return tr("Kérem töltse ki az orvos nemét.");
    return {};
}

void TfrmStat::onNext()
{
    const QString missing = missingField();
    if (!missing.isEmpty()) {
        patientLogDialogs().error(this, missing);
        return;
    }
    accept();
}

void TfrmStat::fillSummary(ExportSummary *s) const
{
    // currentText of an unselected combo box is empty. In the panel, the values are read only
    // after onNext has accepted.
    s->county = cbMegye->currentText();
    s->birthYear = edEv->value();
    s->gender = cbNem->currentText();
    // The software field is free text. It may be empty, and surrounding whitespace is dropped.
    s->software = edSoftware->text().trimmed();
}

} // namespace tavrex
