#pragma once
// SQLite's C interface for code that runs both inside the program and inside
// the loadable extension. The program links libsqlite3 and calls it
// directly; the extension (built with TAVREX_SQLITE_EXTENSION) must call
// back into whichever SQLite loaded it, through the table of routines that
// the loader hands to its entry point (sqlite3ext.h).
#ifdef TAVREX_SQLITE_EXTENSION
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif
