#pragma once
// The offers integration's question dialog ("Kérdés"): a read-only text,
// "Igen", "Nem" and a "Súgó" button shown only with a help text. It keeps
// itself above every other window.
#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace tavrex {

class TfrmTpYesNo : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTpYesNo(const QString &question, const QString &help = QString(), QWidget *parent = nullptr);

    // The dialog's native handle in decimal, as the client is told.
    QString handleText();
    QPushButton *yesButton() const { return m_yes; }
    QPushButton *noButton() const { return m_no; }
    QPushButton *helpButton() const { return m_help; }

private:
    QPlainTextEdit *m_text;
    QPushButton *m_yes;
    QPushButton *m_no;
    QPushButton *m_help;
    QString m_helpText;
};

} // namespace tavrex
