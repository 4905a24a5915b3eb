#pragma once

#include <QString>

#include <exception>

class DbError;

// The text of a caught error as a box shows it: the platform's own errors (database,
// automation) give their message as raised, any other exception its what() read as UTF-8.
QString ErrorText(const std::exception &error);

// The error a bulk job (a wizard's run over many rows) raises when a row it writes was changed
// by another user after the job read it: the whole run is rolled back, and the user is told to
// run the job again, since a wizard has no record to close and reopen.
DbError BulkJobChangedError();
