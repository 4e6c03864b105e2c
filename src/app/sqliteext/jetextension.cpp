// tavrexjet: the program's text collation (JETNOCASE) and Jet functions as a
// SQLite loadable extension, so that sqlite3, Python or a database browser
// can compare, sort and search the program's files and keep their search
// keys up to date:
//
//   sqlite3 -cmd '.load /opt/tavrex/tavrexjet' data/qmt20261201.mdb
//
// The functions themselves are the database layer's (core/jetfunctions.cpp,
// compiled here against the extension interface).
#include "core/jetfunctions.h"
#include "core/sqliteapi.h"

SQLITE_EXTENSION_INIT1

#if defined(_WIN32)
#define TAVREX_EXTENSION_EXPORT __declspec(dllexport)
#else
#define TAVREX_EXTENSION_EXPORT __attribute__((visibility("default")))
#endif

// SQLite derives the entry point from the file name (tavrexjet -> sqlite3_tavrexjet_init).
extern "C" TAVREX_EXTENSION_EXPORT int sqlite3_tavrexjet_init(sqlite3 *db, char **errorMessage,
                                                              const sqlite3_api_routines *api)
{
    SQLITE_EXTENSION_INIT2(api);
    if (!tavrex::registerJetFunctions(db)) {
        if (errorMessage)
            *errorMessage = sqlite3_mprintf("tavrexjet: %s", sqlite3_errmsg(db));
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}
