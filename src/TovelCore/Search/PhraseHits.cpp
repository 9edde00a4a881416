/*
 * Adds the SQL function phrase_hits to a connection's FTS5 tables; for each row it returns the
 * number of phrase matches that FTS5 reports.
 */
#include "TovelCore/Search/PhraseHits.h"

#include <sqlite3.h>

namespace {

fts5_api *fullTextApi(sqlite3 *connection)
{
    fts5_api *api = nullptr;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(connection, "SELECT fts5(?1)", -1, &statement, nullptr) == SQLITE_OK) {
        // FTS5 writes its API pointer through this bound address, and only if the type name
        // matches exactly. Without FTS5 the preparation fails and `api` stays null.
        sqlite3_bind_pointer(statement, 1, static_cast<void *>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    return api;
}

void phraseHits(const Fts5ExtensionApi *api, Fts5Context *context, sqlite3_context *result, int, sqlite3_value **)
{
    int count = 0;
    const int code = api->xInstCount(context, &count);
    if (code != SQLITE_OK) {
        sqlite3_result_error_code(result, code);
        return;
    }
    sqlite3_result_int(result, count);
}

} // namespace

void PhraseHits::registerWith(sqlite3 *connection)
{
    if (fts5_api *api = fullTextApi(connection))
        api->xCreateFunction(api, "phrase_hits", nullptr, &phraseHits, nullptr);
}
