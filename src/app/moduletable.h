#pragma once
// The program's modules and what each connects, in one table: the hooks of
// start-up and shut-down, of the drug window, its search and its grids, of
// the page viewer, the feature windows of the main window's pages and the
// local-link commands. registerModules() (startup.h) sets them; each row
// says whether its connection is set in the running program.
//
// A row is "open" when the module at its other end is not part of the
// program yet: the hook stays empty and the program skips it (a tile or a
// click then does nothing, a start-up step advances the progress only). When
// that module is built, its row is set to wired; the wiring test then
// requires the hook to be set.
#include <QString>

#include <functional>
#include <vector>

namespace tavrex {

struct ModuleConnection {
    QString module;      // the module that owns the connection point
    QString connection;  // the hook, page, link command or tile
    QString target;      // what it connects to (for an open row: what will fill it)
    bool open = false;   // the target is not part of the program yet
    std::function<bool()> isSet;
};

// Every connection of the program. The hooks of the drug window are those
// of the window docked into the running main window (unset while none is).
const std::vector<ModuleConnection> &moduleConnections();

// "module: connection" of every row that is wired but not set, and of every
// open row that is set (the table then needs its row changed).
QStringList moduleConnectionProblems();

} // namespace tavrex
