#pragma once

#include <QString>

// Every path the clinic's settings and databases name is a Windows path. These turn them into
// paths below the drives folder ($KOVCALL_DRIVES, one sub-folder per drive letter).
namespace platform {

// The drives folder: $KOVCALL_DRIVES, or $XDG_DATA_HOME/kovcall/drives.
QString drivesRoot();

// "C:\DudAruvAR\KovCall.ini" -> "<drives>/c/<existing spelling of dudaruvar>/KovCall.ini".
// Components are matched against what exists without regard to case; components that do not
// exist keep the spelling given. Absolute Linux paths stand as they are; relative paths are
// relative to the working folder.
QString localPath(const QString& windowsPath);

// The full Windows path of a name the clinic's files give, as a Windows program whose current
// folder is `currentFolder` (a full Windows path) takes it: "List2026.mdb" in "C:\DudAruvAR"
// is "C:\DudAruvAR\List2026.mdb", "\Kov\a.mdb" is "C:\Kov\a.mdb". Names with a drive, UNC
// names and Linux paths stand as they are.
QString fullWindowsPath(const QString& name, const QString& currentFolder);

// The path the settings store for a file chosen here: below the drives folder it is the
// Windows path ("<drives>/c/DudAruvAR/a.gif" -> "C:\DudAruvAR\a.gif", "<drives>/unc/s/x" ->
// "\\s\x"), so the clinic's Windows programs read it too; any other path stays as it is.
QString windowsPath(const QString& localPath);

bool fileExists(const QString& windowsPath);   // a regular file
bool folderExists(const QString& windowsPath); // a folder
bool entryExists(const QString& windowsPath);  // anything

// Creates the folder and its parents (under the spelling given where none exists yet).
bool createFolder(const QString& windowsPath);

} // namespace platform
