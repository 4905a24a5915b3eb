#pragma once

// The Firebird client library's calls (creating databases, our own transactions, describing
// statements) through the library loaded when a Firebird database is first used: a SQLite
// site's start does not load it (nor libtommath). Qt's Firebird driver loads the same library
// for its connections; opening it by its soname here answers that same copy, so the handles
// the driver made are good for these calls. See LazyLibrary.h.

#include "Database.h"
#include "LazyLibrary.h"

#include <ibase.h>

namespace lazyfbclient {

inline constexpr lazylib::Library kLibrary{"libfbclient.so.2", "libfbclient2", "use a Firebird database"};

struct Api
{
    decltype(&::fb_interpret) fb_interpret = nullptr;
    decltype(&::isc_sqlcode) isc_sqlcode = nullptr;
    decltype(&::isc_attach_database) isc_attach_database = nullptr;
    decltype(&::isc_detach_database) isc_detach_database = nullptr;
    decltype(&::isc_drop_database) isc_drop_database = nullptr;
    decltype(&::isc_create_database) isc_create_database = nullptr;
    decltype(&::isc_start_transaction) isc_start_transaction = nullptr;
    decltype(&::isc_commit_transaction) isc_commit_transaction = nullptr;
    decltype(&::isc_rollback_transaction) isc_rollback_transaction = nullptr;
    decltype(&::isc_dsql_describe) isc_dsql_describe = nullptr;
    decltype(&::isc_dsql_exec_immed2) isc_dsql_exec_immed2 = nullptr;
    decltype(&::isc_dsql_execute_immediate) isc_dsql_execute_immediate = nullptr;
};

// The entry points of that library; throws DbError with a text for the user when it cannot be
// loaded.
inline Api load(const lazylib::Library &library)
{
    return lazylib::load<Api>(
        library,
        [](Api &fns, auto resolve) {
            resolve(fns.fb_interpret, "fb_interpret");
            resolve(fns.isc_sqlcode, "isc_sqlcode");
            resolve(fns.isc_attach_database, "isc_attach_database");
            resolve(fns.isc_detach_database, "isc_detach_database");
            resolve(fns.isc_drop_database, "isc_drop_database");
            resolve(fns.isc_create_database, "isc_create_database");
            resolve(fns.isc_start_transaction, "isc_start_transaction");
            resolve(fns.isc_commit_transaction, "isc_commit_transaction");
            resolve(fns.isc_rollback_transaction, "isc_rollback_transaction");
            resolve(fns.isc_dsql_describe, "isc_dsql_describe");
            resolve(fns.isc_dsql_exec_immed2, "isc_dsql_exec_immed2");
            resolve(fns.isc_dsql_execute_immediate, "isc_dsql_execute_immediate");
        },
        [](const lazylib::Missing &e) { throw DbError(QString::fromStdString(e.what())); });
}

// Loaded once; a failed load is tried again by the next call.
inline const Api &api()
{
    static const Api loaded = load(kLibrary);
    return loaded;
}

} // namespace lazyfbclient
