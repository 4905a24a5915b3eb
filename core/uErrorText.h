#pragma once

#include <QString>

#include <exception>

// The text of a caught error as a box shows it: the platform's own errors (database,
// automation) give their message as raised, any other exception its what() read as UTF-8.
QString ErrorText(const std::exception &error);
