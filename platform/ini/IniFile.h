#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <stdexcept>

// A settings file that cannot be written (folder missing, no permission, disk full, lock not
// obtained), that exists but cannot be read, or that holds a line longer than
// IniFile::MaxLineBytes. The message names the file and the cause.
class IniFileError : public std::runtime_error
{
public:
    explicit IniFileError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A settings file with the Windows profile rules: sections and keys are matched without
// regard to case, the first occurrence wins, values are the trimmed text after "=", and a
// missing file, section or key yields the caller's default. When a section appears twice,
// its first block is the section (keys of later blocks are not seen), as in the Windows
// profile functions. Lines starting with ";" are comments. The file is read as UTF-8
// (a file that is not valid UTF-8 is read as Latin-1) and written as UTF-8, keeping its
// line ends (CR LF or LF) and byte-order mark. Settings are read at the moment they are
// needed, but a file is parsed only when it has changed: the process keeps one parsed copy
// per file (by the path it was found at), used while the file's size, modification time (to the
// nanosecond), inode and change time are those it was parsed at, so a change by another
// program is seen at the next read (a file changed in the last two seconds is read each
// time, since a second change within one tick of the file system's clock could keep them). A line longer than MaxLineBytes is refused with
// IniFileError, by reads and writes alike. Writes keep every other line
// of the file in its order, replace the whole file atomically and are serialised between
// processes by a lock file ("<name in lower case>.lock" beside the file, held across the
// read-modify-write), so concurrent writers of different keys lose nothing; the new file
// keeps the old one's mode, and a file that did not exist gets NewFileMode whatever the
// umask. A write that fails throws IniFileError.
//
// A bare file name ("Reraru.Ini") lies in the Windows folder (paths::windowsDir()); any
// name is matched case-insensitively against the files of its folder.
class IniFile
{
public:
    // The longest line a settings file may hold, in bytes (without its line end).
    static constexpr qsizetype MaxLineBytes = 64 * 1024;
    // The mode of a settings file that a write creates: its owner and the site's group.
    static constexpr unsigned NewFileMode = 0660;

    explicit IniFile(const QString &fileName);

    // The resolved path of the file (existing spelling when the file exists).
    QString fileName() const;

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    // Decimal, or hex after "0x" or "$"; text that is not an integer yields the default.
    int readInteger(const QString &section, const QString &key, int def = 0) const;
    // An integer, non-zero is true; anything else yields the default.
    bool readBool(const QString &section, const QString &key, bool def = false) const;
    double readFloat(const QString &section, const QString &key, double def = 0.0) const;
    // Short date format "dd/mm/yyyy" (one-digit day and month accepted, four-digit year);
    // a failed conversion yields the default.
    QDate readDate(const QString &section, const QString &key, const QDate &def = {}) const;
    // "dd/mm/yyyy hh:nn:ss", "dd/mm/yyyy hh:nn" or a date alone (midnight), local time.
    QDateTime readDateTime(const QString &section, const QString &key, const QDateTime &def = {}) const;
    // "hh:nn:ss" or "hh:nn".
    QTime readTime(const QString &section, const QString &key, const QTime &def = {}) const;

    // Replaces the key's first entry in the section (keeping its spelling), else adds the key
    // after the section's last entry, else adds the section at the end. Line breaks in the
    // value become blanks; blanks around it are lost on reading, as in every INI file.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value); // "1" / "0"
    void writeFloat(const QString &section, const QString &key, double value);
    // "dd/mm/yyyy", "dd/mm/yyyy hh:nn:ss" and "hh:nn:ss"; an invalid value writes an empty text.
    void writeDate(const QString &section, const QString &key, const QDate &value);
    void writeDateTime(const QString &section, const QString &key, const QDateTime &value);
    void writeTime(const QString &section, const QString &key, const QTime &value);
    // Several keys of a section written as writeString writes each, in one rewrite of the file
    // (one lock, one sync to disk); nothing is written when every key already holds its value.
    void writeStrings(const QString &section, const QList<QPair<QString, QString>> &values);

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    // Keys of a section in file order (first occurrence of each).
    QStringList readSection(const QString &section) const;
    // "key=value" lines of a section in file order.
    QStringList readSectionValues(const QString &section) const;
    QStringList readSections() const;

    // Removes every block of the section.
    void eraseSection(const QString &section);
    // Removes every entry of the key in the section's (first) block.
    void deleteKey(const QString &section, const QString &key);

    // For tests: how many times the process has parsed a settings file, and forgetting
    // every parsed copy.
    static int parseCount();
    static void dropCache();
    // For tests: while it lives, a parsed copy is trusted once its file has been left alone
    // for the time given (normally two seconds, the coarsest time stamps of the file systems
    // a site may use); restores the setting when it ends.
    class ScopedSettleTime
    {
    public:
        explicit ScopedSettleTime(int milliseconds);
        ~ScopedSettleTime();
        ScopedSettleTime(const ScopedSettleTime &) = delete;
        ScopedSettleTime &operator=(const ScopedSettleTime &) = delete;

    private:
        qint64 m_previousNs;
    };

private:
    QString m_path;
};
