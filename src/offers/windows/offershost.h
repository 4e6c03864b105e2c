#pragma once
// The program's one offers window and its question dialog, created when a
// host first needs them and kept for the rest of the run.
#include <QString>

class QWidget;

namespace tavrex {

class TfrmOrbalink;
class TfrmTpYesNo;

// None until createOffersWindow().
TfrmOrbalink *offersWindow();
// Creates the window once: its log hook writes to the diary, the client is
// told this program's id ("QMT_INFO") and the diary names the receiving
// socket. Later calls return the same window.
TfrmOrbalink *createOffersWindow(QWidget *parent = nullptr);
// Tells the client to end ("closeClient=") and frees the window.
void closeOffersWindow();

// The start-up's question dialog ("Kérdés"), hidden until asked.
TfrmTpYesNo *offersQuestion();
void createOffersQuestion();
void freeOffersQuestion();

} // namespace tavrex
