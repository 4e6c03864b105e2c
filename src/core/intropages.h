#pragma once
// The intro pages of the loading window: a list file names the pages; each
// start shows the page after the one shown last time.
#include <QString>
#include <QStringList>

namespace tavrex {

class IntroPages
{
public:
    // Entries of the list text: its trimmed non-empty lines.
    static QStringList entries(const QString &listText);

    // The page to show: the entry after `lastPage` (ignored with
    // `firstStart`); the first entry after the last one or when `lastPage`
    // is not listed. Empty when the list is empty.
    static QString next(const QStringList &entries, const QString &lastPage, bool firstStart);

    // Full choice for a start: reads tempDir + "introPages.txt"; with no
    // entries the page is programDir + "html/main.htm", otherwise the next
    // entry is stored as the user setting lastHelpPage and the page is
    // programDir + "html/" + entry. Empty when the chosen file does not exist.
    static QString choosePage(const QString &tempDir, const QString &programDir, bool firstStart);
};

// Loading-window rules that do not need the window.
struct LoadRules {
    static constexpr int progressMaximum = 47;

    // At the end of the start-up progress the install panel is offered when
    // no install folder is known (empty or missing) and the program runs from
    // a drive of type 0, 1, 4 or 5.
    static bool offerInstallAtCompletion(const QString &installDirSetting, int programDriveType);
};

} // namespace tavrex
