#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The settings file: a profile (INI) file of sections ("[name]") holding "key=value" lines.
// Section and key names match without regard to case; blanks (spaces and tabs) around names
// and values are not part of them; a value in matching single or double quotes stands for
// the text inside them. Lines that start with ';' or '#' are comments. A line that opens a
// section name with "[" but lacks its "]" is no header: the section before it ends there and
// the keys after it, up to the next header, belong to no section. Every call opens,
// reads or writes, and closes the file; nothing is cached.
namespace settings {

// The settings file's full path, formed anew on every call: the executable's directory, "/",
// the executable's base name in lower case, ".ini" (reads and writes use this one name)
// while this user can write there: the directory, and the file when it exists. Otherwise
// (a system-wide install, a file made by another user) the settings live in
// $XDG_CONFIG_HOME/torvi/torvi.ini (~/.config/torvi/torvi.ini by default); until that file
// exists, reads still come from the file beside the executable, and the first write starts
// from a copy of it. The result is the file that reads come from.
QString iniFilePath();

// The whole value stored under key in section, or defaultValue when the file, the section
// or the key is absent or the file cannot be read. A key with nothing after "=" reads as
// the empty text. Shows no message.
QString readIniString(const QString &section, const QString &key, const QString &defaultValue);

// While one is open, the reads of this thread take the file's text from the first of them:
// start-up reads a dozen values in a row, and a file of many megabytes is then read once for
// all. A batch holds no write of the file.
class IniReadBatch
{
public:
    IniReadBatch();
    ~IniReadBatch();
    IniReadBatch(const IniReadBatch &) = delete;
    IniReadBatch &operator=(const IniReadBatch &) = delete;
};

// What a write came to: error is 0 when the value is on disk, else the errno value of the
// failure (platform::errorText gives the system's reason); path is the file written.
struct WriteResult
{
    QString path;
    int error = 0;
};

// Stores value under key in section, creating the file, the section and the key as needed:
// a value already there is replaced in its line, a new key goes after the last entry of its
// section, a new section to the end of the file. Every other line is kept byte for byte.
// The file is replaced as a whole and only once the new one is wholly on disk, so a write
// that fails (a full disk, a file-size limit) leaves the old file byte for byte. A settings
// file that is a symlink is replaced by a regular file; nothing is written through it. An
// entry of that name that is not a file (a directory, a fifo), or a file that cannot be
// read, is left alone and the write fails. Shows no message: the caller reports failures.
WriteResult writeIniString(const QString &section, const QString &key, const QString &value);

// One value of a save of several.
struct IniEntry
{
    QString section;
    QString key;
    QString value;
};

// Stores every entry, in order, by the rules of writeIniString, in one replacement of the
// file: either all of them are on disk or none is. The file is read and replaced under an
// exclusive lock between processes (the lock file is the settings file's name + ".lock",
// there only during the save), so saves of several instances at once never lose or mix
// values: each starts from the file the last one left and changes only its own keys. The
// failure names the file that failed: the one written, or the file a first save copies.
WriteResult writeIniStrings(const QList<IniEntry> &entries);

// The same rules on the text of a file, for the two operations above.
// iniValue: the value under key in section, or nothing when the section or key is absent.
std::optional<QString> iniValue(const QByteArray &text, const QString &section, const QString &key);
// iniWithValue: text with value stored under key in section.
QByteArray iniWithValue(const QByteArray &text, const QString &section, const QString &key,
                        const QString &value);

// Test seam: IniFilePath acts as if the executable lay in directory with the given base
// name. directoryWritable false makes the directory count as unwritable whatever it is;
// true leaves that to the directory itself. reset() returns to the real executable.
namespace IniFileTest {
void setExecutable(const QString &directory, const QString &baseName,
                   bool directoryWritable = true);
void reset();
} // namespace IniFileTest

} // namespace settings
