#pragma once

#include <QString>

// Per-process test environment, prepared by the test main before any test runs.
namespace testenv {

// A private folder that lives as long as the test process; the Windows folder
// ($KESTRUM_WINDOWS_DIR) and the system drive ($KESTRUM_SYSTEM_DRIVE) lie inside it.
QString processDir();

// A new empty folder inside processDir(), unique within the process.
QString newDir(const QString &hint = QStringLiteral("t"));

// Writes text to a file (creating folders), UTF-8, exactly as given.
void writeFile(const QString &path, const QByteArray &content);
QByteArray readFile(const QString &path);

// Path of a test helper executable or data file given at build time, if any.
void prepare();

} // namespace testenv
