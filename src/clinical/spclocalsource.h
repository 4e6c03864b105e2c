#pragma once
// The local SPC source: the chapters of an SPC from the optional local SPC
// database file (Jet or SQLite) beside the reference database, turned into
// a section document (clinical/spcdocument.h).
#include <QString>

namespace tavrex {

class Database;

// programDir() + "data/Alkel_htm_AlkID.mdb".
QString localSpcDatabasePath();

struct LocalSpc {
    // The section document (style block first), or empty.
    QString document;
    // Otherwise the message page to show in its place.
    QString messagePage;
};

// The message page of the local source with the case's message.
QString localSpcMessagePage(const QString &message);

// The SPC of a TTT code from the local SPC database at spcPath; the SPC id
// comes from the reference database drugDb. Errors end in the diary as
// "loadSPC_byLocal > " + message and in a message page.
LocalSpc loadLocalSpc(Database *drugDb, const QString &ttt, const QString &spcPath = localSpcDatabasePath());

// The TTT code of an SPC id for the local link SHOWSPC: the argument is
// name "=" value (a bare value is taken as it is); the first row of
// "select TTT_OEP from GY_GYOGYSZER where ALK_ID = " + the quoted value, or
// "" when there is none or the statement fails.
QString tttForSpcId(Database *drugDb, const QString &argument);

} // namespace tavrex
