#pragma once
// Wiring of the program update and the usage statistics: the update run as
// the shut-down step, the application's active time, and the drug window's
// typed texts, tiles and grid clicks feeding the statistics. In a system
// install a newer program an update found is named on the main window's
// status line (label lblNewerProgram) until the package manager installs it.
#include "core/installer.h"

#include <QString>
#include <QStringList>

namespace tavrex {

class TfrmGy;

void wireUpdate();

// The first step of a start: an install that the last exit left unfinished
// (the program killed, the power cut) is finished. When that put a new
// program file in place, the new program is started with the same
// parameters (through `launch`, by default detached) and true is returned:
// this older program then ends without opening anything.
bool finishUpdateAtStart(const QStringList &parameters, const ProgramLauncher &launch = {});

// The status line's note of a newer program version.
QString newerProgramNoteText(const QString &version);

// The drug window's statistics: every text its search is given (the
// search's recordDrugSearch hook), the uses of its tiles (a grid cell that
// stands for a tile counts when it runs the tile's action), and the SPC
// views of the drug grid with their TTT code.
void attachDrugWindowStatistics(TfrmGy &window);

} // namespace tavrex
