#pragma once

#include <QString>

#include <cstdint>

namespace files {

class CopyProgress;

enum class TreeCopyMode : std::uint8_t
{
    Copy,
    Move
};

enum class MergeAnswer : std::uint8_t
{
    Merge,
    DoNotMerge
};

enum class ReplaceAnswer : std::uint8_t
{
    Yes,
    YesToAll,
    No,
    Cancel
};

// One problem of a tree copy, as the engine tells it: which check or step, the path it
// names (decoded by the name codec) and the system's errno where there is one.
struct TreeCopyFailure
{
    enum class Kind : std::uint8_t
    {
        // path (a source entry) could not be read (error); it and what it holds are passed
        // over and the copy goes on.
        Unreadable,
        // path is a fifo, socket or device; passed over.
        Special,
        // path (in the target) could not be written (error); the copy stops.
        CannotWrite,
        // The target (target) is the source (path) or lies inside it; nothing was written.
        TargetInsideSource,
        // The place of the copy is the source (path) itself; nothing was written.
        SameAsSource,
        // A file has the name path where a directory is to go; it and what it holds are
        // passed over (the copy ends when that is the top directory).
        FileInPlaceOfDirectory,
        // A directory has the name path where a file is to go; the file is passed over.
        DirectoryInPlaceOfFile,
        // The file path in the target is the source file itself; passed over.
        SameFile,
        // A move copied an entry but could not remove its source path (error).
        CannotRemoveSource,
    };

    Kind kind = Kind::Unreadable;
    QString path;
    QString target; // TargetInsideSource only
    int error = 0;

    bool operator==(const TreeCopyFailure &) const = default;
};

// The questions and reports of a tree copy, answered by whoever runs it (the window asks
// the user). The engine calls them on the thread it runs on, one at a time and in the
// order of the copy, and waits for each answer.
class TreeCopyAsker
{
public:
    virtual ~TreeCopyAsker() = default;

    // The directory of the copy's name already exists in the target: copy into it?
    // Asked once, for the top directory; files of the same name are asked about one by one.
    virtual MergeAnswer askMerge(const QString &directory) = 0;
    // The file already exists: replace it? readOnly tells that it has no write permission
    // for anyone. YesToAll answers every later question; Cancel stops the copy.
    virtual ReplaceAnswer askReplace(const QString &file, bool readOnly) = 0;
    virtual void reportFailure(const TreeCopyFailure &failure) = 0;
};

// Copies source (a directory with its whole tree, or a single file or symlink) into the
// existing directory target, under its own name; with TreeCopyMode::Move moves it instead:
// a rename on one file system, elsewhere a copy that removes each source entry only once
// its copy is complete. Symlinks inside the tree are copied as symlinks, never followed;
// permission bits and times go with every entry; names that share one file inside the
// tree share one file in the copy. The folders given are looked up once, as the copy
// starts; every level below them is opened without following a symlink, so entries swapped
// for links while the copy runs lead nowhere else (the step fails and is reported). A
// source that is itself a symlink to a directory is
// copied as that directory (a move moves the link). A replaced file gets its new content
// under a temporary name first, renamed over the old file once complete.
//
// Runs on the calling thread and returns when all is done, a write failed, or progress
// asked to cancel. progress gets the count and bytes of the files (filesTotal and
// bytesTotal grow as the tree is listed), the name being copied (relative to the source's
// directory) and the bytes done; its cancelRequested is read between entries and chunks.
void copyOrMoveTree(const QString &source, const QString &target, TreeCopyMode mode,
                    CopyProgress &progress, TreeCopyAsker &asker);

} // namespace files
