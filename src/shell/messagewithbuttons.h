#pragma once
// A standard message dialog whose buttons carry captions given by the caller.
#include <QList>
#include <QMessageBox>
#include <QRect>
#include <QStringList>
#include <QVector>

namespace tavrex {

enum class MessageKind { Warning, Error, Information, Confirmation, Custom };

// Lefts and widths of the buttons: the first at left 15, each next one at the
// previous left + width + 5; a button whose caption is wider than its
// width - 5 becomes caption width + 10 wide.
QVector<QRect> layoutMessageButtons(const QVector<QSize> &buttonSizes, const QVector<int> &captionWidths, int top);

// Caption of the dialog of a kind ("Válasszon" for a confirmation).
QString messageCaption(MessageKind kind);

// Builds the dialog without running it (tests look at it). The buttons are
// created in the order given and take the captions in order; buttons beyond
// the captions keep their standard texts.
QDialog *createMessageWithButtons(const QString &message, MessageKind kind,
                                  const QList<QMessageBox::StandardButton> &buttons, const QStringList &captions,
                                  QWidget *parent = nullptr);

// Shows the dialog modally; gives the button pressed (NoButton when closed).
QMessageBox::StandardButton messageWithButtons(const QString &message, MessageKind kind,
                                               const QList<QMessageBox::StandardButton> &buttons,
                                               const QStringList &captions, QWidget *parent = nullptr);

} // namespace tavrex
