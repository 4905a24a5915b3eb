#pragma once

#include <QString>
#include <QStringList>

// Folders and file names of the Linux platform in place of the Windows ones.
namespace paths {

// The folder of settings files opened by bare name: $KESTRUM_WINDOWS_DIR when set,
// else $XDG_CONFIG_HOME/kestrum (~/.config/kestrum). Created when missing (SiteFolderMode).
QString windowsDir();

// The folder of the running executable, without a trailing separator.
QString programDir();

// Puts another folder in place of the executable's (tests, and hosts that load our
// libraries from elsewhere); an empty value restores the executable's folder.
void setProgramDir(const QString &folder);

// The folders that may hold the program's own libraries (libVasselin.so, libCrandor.so), in
// the order they are looked in: the program folder (a build tree), then the installed
// library folder, found from the program folder by the relative path the build was
// configured with (<prefix>/bin -> <prefix>/lib/kestrum).
QStringList programLibraryDirs();

// The machine's data folder, where what the programs write "beside the program" goes (an
// installed program folder is read-only): $XDG_DATA_HOME/kestrum, else
// ~/.local/share/kestrum. Created when missing; no trailing separator.
QString dataDir();

// Puts another folder in place of the data folder (tests); an empty value restores it.
void setDataDir(const QString &folder);

// A file or folder that is written beside the program, by its name there ("downloads",
// "main/Privdir100", "settings.ini"): the same name under dataDir().
QString besideProgram(const QString &name);

// Stands for the system drive of fixed paths such as "C:\TextSC.txt":
// $KESTRUM_SYSTEM_DRIVE when set, else the user's home folder.
QString systemDrive();

// "\" taken as "/" (stored values may use either); nothing else changes, never the case.
QString normalise(const QString &path);

// The value with "/" appended when its last character is not a separator
// (an empty value becomes "/"), after normalise().
QString withTrailingSeparator(const QString &folder);

// Joins a folder and a relative name with exactly one separator, normalised.
QString join(const QString &folder, const QString &name);

// A fixed drive path of the original ("C:\TextSC.txt", "c:\Test.htm") mapped under systemDrive().
QString drivePath(const QString &windowsPath);

// The existing entry whose name matches the last component case-insensitively,
// searched component by component (an exact spelling wins, else the first match in name
// order); the path itself (normalised) when nothing matches. When only a leading part
// matches, that part takes the existing spelling and the rest stays as given, so a new
// file lands in the existing folder.
QString resolveCaseInsensitive(const QString &path);

// The modes of what a site is made of: its folders and files are for their owner and the
// site's group only (several users of one machine share a site through that group).
inline constexpr unsigned SiteFolderMode = 0770;
inline constexpr unsigned SiteFileMode = 0660;

// Creates the folder with every missing parent, each new one with `mode` whatever the
// process's umask; a new folder inside a setgid folder keeps the setgid bit it inherits, so
// the site's group stays on everything below. Folders that exist are left as they are.
// Returns false, with the system's reason in *error ("No space left on device"), when a
// folder cannot be made.
bool createFolders(const QString &path, unsigned mode = SiteFolderMode, QString *error = nullptr);

// The file system type of the nearest existing folder of a path, as a name ("nfs", "cifs",
// "smb2", "ext4", ...; "unknown" when the probe cannot tell).
QString fileSystemType(const QString &path);

// Whether the path lies on a network file system (NFS, SMB/CIFS, AFS, Coda, 9P, Ceph,
// GlusterFS, Lustre, sshfs and the like), where SQLite's shared-memory write-ahead log must
// not be used.
bool isNetworkFileSystem(const QString &path);

// Puts another probe in place of the file system's own for as long as it lives (tests); the
// probe answers the type name of a path.
class ScopedFileSystemProbe
{
public:
    using Probe = QString (*)(const QString &path);
    explicit ScopedFileSystemProbe(Probe probe);
    ~ScopedFileSystemProbe();
    ScopedFileSystemProbe(const ScopedFileSystemProbe &) = delete;
    ScopedFileSystemProbe &operator=(const ScopedFileSystemProbe &) = delete;

private:
    Probe m_previous;
};

} // namespace paths
