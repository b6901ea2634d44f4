#include "core/files/treecopyengine.h"

#include "core/files/copyprogress.h"
#include "core/platform/encodedfs.h"
#include "core/platform/filecopy.h"
#include "core/platform/namecodec.h"
#include "core/platform/opendirectory.h"
#include "core/platform/ownedtemporary.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <map>
#include <vector>

namespace files {

namespace {

using platform::EntryKind;
using platform::EntryStatus;
using platform::OpenDirectory;
using Kind = TreeCopyFailure::Kind;

QByteArray withoutTrailingSeparators(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

// One entry of the source tree, in the order it is copied: a directory before what it
// holds. Paths are relative to the source and kept in one buffer.
struct Item
{
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::uint32_t nameOffset = 0; // where its own name (the last part of the path) starts
    std::uint32_t end = 0;        // directories: one past their last descendant
    int scanError = 0;            // errno when the entry or the directory could not be read
    EntryStatus status;

    bool isDirectory() const { return status.kind == EntryKind::Directory; }
    qint64 fileSize() const { return status.kind == EntryKind::File ? status.size : 0; }
};

// The walk holds every folder it acts in open, from the folders the user chose down, and
// opens each level below them without following a symlink: a folder swapped for a link
// while the copy runs cannot lead it out of the trees it was given.
class TreeOperation
{
public:
    TreeOperation(bool move, CopyProgress &progress, TreeCopyAsker &asker);

    void run(const QByteArray &source, const QByteArray &target);

private:
    // A directory of the tree being copied: its source and its copy, held open.
    struct Open
    {
        std::size_t index = 0;
        bool created = false;
        OpenDirectory source;
        OpenDirectory dest;
    };

    void report(Kind kind, const QByteArray &path, int error = 0);
    void reportWriteError(const QByteArray &path, int error);

    void scanDirectory(const OpenDirectory &dir, const QByteArray &relative);
    std::size_t addItem(const QByteArray &relative, const EntryStatus &status, int scanError);

    QByteArray sourcePath(const Item &item) const { return joined(m_sourceRoot, item); }
    QByteArray destPath(const Item &item) const { return joined(m_destRoot, item); }
    QByteArray joined(const QByteArray &root, const Item &item) const;
    QByteArray nameOf(const Item &item) const;
    QString relativeName(const Item &item) const;
    // The folders that hold the next item: the innermost open directory, else the folders
    // the user chose.
    const OpenDirectory &sourceParent() const;
    const OpenDirectory &destParent() const;

    void copyAll();
    // Returns whether the directory is entered (else its subtree is passed over), with its
    // source and copy opened into open.
    bool enterDirectory(const Item &item, Open *open);
    void finishDirectory(Open &open);
    void copyFileItem(const Item &item);
    void copySymlinkItem(const Item &item);
    bool renamedInstead(const Item &item);
    int linkToFirstCopy(const Item &first, const QByteArray &name);
    void handleExisting(const Item &item, bool symlink, const QByteArray &linkTarget);
    bool replaceWithCopy(const Item &item, bool symlink, const QByteArray &linkTarget);
    void removeSource(const Item &item);
    void passOver(std::size_t from, std::size_t to);
    void countDone(const Item &item);

    bool m_move = false;
    CopyProgress &m_progress;
    TreeCopyAsker &m_asker;
    platform::CopyControl m_copyControl;

    QByteArray m_sourceRoot;
    QByteArray m_destRoot;
    QByteArray m_rootName;
    // The folder that holds the source, the source itself when it is a directory, and the
    // target folder: opened once, as the copy starts.
    OpenDirectory m_sourceParent;
    OpenDirectory m_sourceRootDir;
    OpenDirectory m_targetDir;
    std::vector<Open> m_open;
    QByteArray m_names;
    std::vector<Item> m_items;
    bool m_stopped = false;
    bool m_replaceAll = false;
    bool m_crossDevice = false;
    // Files with several names: the item whose copy was made for the first name met, so
    // that the other names become names of that copy too.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> m_linkedCopies;
    qint64 m_bytesBase = 0;
    QElapsedTimer m_nameClock;
};

TreeOperation::TreeOperation(bool move, CopyProgress &progress, TreeCopyAsker &asker)
    : m_move(move), m_progress(progress), m_asker(asker)
{
    m_copyControl.noFollow = true;
    m_copyControl.progress = [this](qint64 done, qint64) {
        m_progress.bytesDone.store(m_bytesBase + done);
        return !m_progress.cancelRequested.load();
    };
}

void TreeOperation::report(Kind kind, const QByteArray &path, int error)
{
    TreeCopyFailure failure;
    failure.kind = kind;
    failure.path = platform::decodeName(path);
    failure.error = error;
    m_asker.reportFailure(failure);
}

void TreeOperation::reportWriteError(const QByteArray &path, int error)
{
    report(Kind::CannotWrite, path, error);
    m_stopped = true;
}

QByteArray TreeOperation::joined(const QByteArray &root, const Item &item) const
{
    if (item.length == 0)
        return root;
    QByteArray path;
    path.reserve(root.size() + 1 + item.length);
    path.append(root);
    if (!root.endsWith('/'))
        path.append('/');
    path.append(m_names.constData() + item.offset, item.length);
    return path;
}

QByteArray TreeOperation::nameOf(const Item &item) const
{
    if (item.length == 0)
        return m_rootName;
    return QByteArray(m_names.constData() + item.nameOffset,
                      item.offset + item.length - item.nameOffset);
}

QString TreeOperation::relativeName(const Item &item) const
{
    QByteArray name = m_rootName;
    if (item.length > 0)
        name.append('/').append(m_names.constData() + item.offset, item.length);
    return platform::displayName(platform::decodeName(name));
}

const OpenDirectory &TreeOperation::sourceParent() const
{
    return m_open.empty() ? m_sourceParent : m_open.back().source;
}

const OpenDirectory &TreeOperation::destParent() const
{
    return m_open.empty() ? m_targetDir : m_open.back().dest;
}

std::size_t TreeOperation::addItem(const QByteArray &relative, const EntryStatus &status,
                                   int scanError)
{
    Item item;
    item.offset = static_cast<std::uint32_t>(m_names.size());
    item.length = static_cast<std::uint32_t>(relative.size());
    item.nameOffset = item.offset + static_cast<std::uint32_t>(relative.lastIndexOf('/') + 1);
    item.scanError = scanError;
    item.status = status;
    m_names.append(relative);
    m_items.push_back(item);
    const std::size_t index = m_items.size() - 1;
    m_items[index].end = static_cast<std::uint32_t>(index + 1);
    if (!scanError && !item.isDirectory()) {
        m_progress.bytesTotal.fetch_add(item.fileSize());
        m_progress.filesTotal.fetch_add(1);
    }
    return index;
}

void TreeOperation::scanDirectory(const OpenDirectory &dir, const QByteArray &relative)
{
    if (m_progress.cancelRequested.load())
        return;
    std::vector<platform::NamedEntryStatus> children;
    if (const int error = platform::listWithStatusAt(dir, &children)) {
        // Reported when the copy reaches the directory, in its place.
        m_items.back().scanError = error;
        return;
    }
    std::sort(children.begin(), children.end(),
              [](const auto &a, const auto &b) { return a.name < b.name; });
    for (const platform::NamedEntryStatus &child : children) {
        const QByteArray rel = relative.isEmpty() ? child.name : relative + '/' + child.name;
        const std::size_t index = addItem(rel, child.status, child.error);
        if (!child.error && child.status.kind == EntryKind::Directory) {
            // Only the folder that was listed: a link put in its place is not followed.
            OpenDirectory sub;
            if (const int error = dir.openChild(child.name, &sub))
                m_items[index].scanError = error;
            else
                scanDirectory(sub, rel);
            m_items[index].end = static_cast<std::uint32_t>(m_items.size());
        }
    }
}

void TreeOperation::run(const QByteArray &sourceArg, const QByteArray &targetArg)
{
    m_sourceRoot = withoutTrailingSeparators(sourceArg);
    const QByteArray target = withoutTrailingSeparators(targetArg);
    const qsizetype slash = m_sourceRoot.lastIndexOf('/');
    m_rootName = m_sourceRoot.mid(slash + 1);

    EntryStatus src;
    if (const int error = platform::entryStatus(m_sourceRoot, &src, false)) {
        report(Kind::Unreadable, m_sourceRoot, error);
        return;
    }
    // The directory a pane shows may be reached through a link: a copy takes the
    // directory; a move moves the link, as a rename would.
    EntryStatus followed;
    if (!m_move && src.kind == EntryKind::Symlink &&
        platform::entryStatus(m_sourceRoot, &followed, true) == 0 &&
        followed.kind == EntryKind::Directory)
        src = followed;
    const bool rootIsDir = src.kind == EntryKind::Directory;

    if (const int error = OpenDirectory::open(target, &m_targetDir)) {
        reportWriteError(target, error);
        return;
    }
    platform::removeStaleTemporaries(m_targetDir);

    if (rootIsDir) {
        // The target, or any directory above it, being the source means the copy
        // would land inside what it is copying.
        const QByteArray real = platform::resolvedPath(target);
        QByteArray walk = real.isEmpty() ? target : real;
        for (;;) {
            EntryStatus st;
            if (platform::entryStatus(walk, &st, true) == 0 && st.sameEntry(src)) {
                TreeCopyFailure failure;
                failure.kind = Kind::TargetInsideSource;
                failure.path = platform::decodeName(m_sourceRoot);
                failure.target = platform::decodeName(target);
                m_asker.reportFailure(failure);
                return;
            }
            if (walk == "/" || walk.isEmpty())
                break;
            const qsizetype up = walk.lastIndexOf('/');
            walk = up <= 0 ? QByteArray("/") : walk.left(up);
        }
    }

    const QByteArray parentPath = slash < 0    ? QByteArray(".")
                                  : slash == 0 ? QByteArray("/")
                                               : m_sourceRoot.left(slash);
    if (const int error = OpenDirectory::open(parentPath, &m_sourceParent)) {
        report(Kind::Unreadable, m_sourceRoot, error);
        return;
    }
    if (rootIsDir) {
        // A copy follows the link the pane may stand on; a move only takes a directory.
        const int error = m_move ? m_sourceParent.openChild(m_rootName, &m_sourceRootDir)
                                 : OpenDirectory::open(m_sourceRoot, &m_sourceRootDir);
        if (error) {
            report(Kind::Unreadable, m_sourceRoot, error);
            return;
        }
    }

    m_destRoot = (target == "/" ? QByteArray() : target) + '/' + m_rootName;
    EntryStatus dst;
    const bool taken = platform::statusAt(m_targetDir, m_rootName, &dst, false) == 0;
    if (taken) {
        EntryStatus dstFollowed;
        if (platform::statusAt(m_targetDir, m_rootName, &dstFollowed, true) == 0 &&
            dstFollowed.sameEntry(src)) {
            report(Kind::SameAsSource, m_sourceRoot);
            return;
        }
        if (rootIsDir && dst.kind == EntryKind::Directory) {
            if (m_asker.askMerge(platform::decodeName(m_destRoot)) != MergeAnswer::Merge)
                return;
        } else if (rootIsDir) {
            report(Kind::FileInPlaceOfDirectory, m_destRoot);
            return;
        }
    }

    // The top entry, its name that of the source; a move tries its rename before the
    // tree is listed.
    if (!taken && renamedInstead(Item()))
        return;
    addItem(QByteArray(), src, 0);
    if (rootIsDir) {
        scanDirectory(m_sourceRootDir, QByteArray());
        m_items.front().end = static_cast<std::uint32_t>(m_items.size());
    }
    copyAll();
}

void TreeOperation::copyAll()
{
    std::size_t i = 0;
    const std::size_t n = m_items.size();
    while (i < n) {
        while (!m_open.empty() && i >= m_items[m_open.back().index].end) {
            finishDirectory(m_open.back());
            m_open.pop_back();
        }
        if (m_progress.cancelRequested.load())
            m_stopped = true;
        if (m_stopped)
            break;
        const Item &item = m_items[i];
        // Forming the shown name costs more than copying a small file: only as often
        // as the window could show it, and for every file that takes a while.
        if (!m_nameClock.isValid() || m_nameClock.elapsed() >= 50 || item.fileSize() >= (1 << 20)) {
            m_progress.setCurrentName(relativeName(item));
            m_nameClock.start();
        }
        if (item.scanError) {
            report(Kind::Unreadable, sourcePath(item), item.scanError);
            passOver(i, item.end);
            i = item.end;
            continue;
        }
        if (item.isDirectory()) {
            Open open;
            open.index = i;
            if (enterDirectory(item, &open)) {
                m_open.push_back(std::move(open));
                ++i;
            } else {
                passOver(i, item.end);
                i = item.end;
            }
            continue;
        }
        if (item.status.kind == EntryKind::File)
            copyFileItem(item);
        else if (item.status.kind == EntryKind::Symlink)
            copySymlinkItem(item);
        else
            report(Kind::Special, sourcePath(item));
        countDone(item);
        ++i;
    }
    // The last directories end with the tree; after a stop, those made so far still
    // get their modes and times.
    while (!m_open.empty()) {
        finishDirectory(m_open.back());
        m_open.pop_back();
    }
}

bool TreeOperation::enterDirectory(const Item &item, Open *open)
{
    const QByteArray name = nameOf(item);
    const bool top = &item == &m_items.front();
    // The top directory had its rename tried before the tree was listed.
    if (!top && renamedInstead(item))
        return false;
    if (top) {
        open->source = std::move(m_sourceRootDir);
    } else if (const int error = sourceParent().openChild(name, &open->source)) {
        // Listed as a directory, and now something else, such as a link to elsewhere.
        report(Kind::Unreadable, sourcePath(item), error);
        return false;
    }
    const QByteArray dest = destPath(item);
    const OpenDirectory &parent = destParent();
    // Owner-only while it fills; the source's bits come when it is complete.
    const int error = platform::makeDirectoryAt(parent, name, 0700);
    EntryStatus st;
    if (error == 0) {
        open->created = true;
    } else if (error == EEXIST && platform::statusAt(parent, name, &st, false) == 0) {
        if (st.kind != EntryKind::Directory) {
            report(Kind::FileInPlaceOfDirectory, dest);
            return false;
        }
        // merged; the one question was asked for the top directory
    } else {
        reportWriteError(dest, error);
        return false;
    }
    // What was made or found here, and nothing a link in its place leads to.
    if (const int e = parent.openChild(name, &open->dest)) {
        reportWriteError(dest, e);
        return false;
    }
    if (!open->created)
        platform::removeStaleTemporaries(open->dest);
    return true;
}

void TreeOperation::finishDirectory(Open &open)
{
    const Item &item = m_items[open.index];
    if (open.created) {
        (void)platform::setDirectoryPermissions(open.dest, item.status.permissions);
        (void)platform::setDirectoryTimes(open.dest, item.status.accessed, item.status.modified);
    }
    // Empty only when everything in it has moved; otherwise it stays, with what was
    // not moved.
    if (m_move) {
        const OpenDirectory &parent =
            m_open.size() >= 2 ? m_open[m_open.size() - 2].source : m_sourceParent;
        (void)platform::removeDirectoryAt(parent, nameOf(item));
    }
}

// A move tries a rename first. True when that dealt with the entry: it moved (with all it
// holds), or the rename failed and the failure was reported. False when it is to be
// copied: a copy, a name already taken there, or another file system (remembered, so
// later entries go straight to the copy).
bool TreeOperation::renamedInstead(const Item &item)
{
    if (!m_move || m_crossDevice)
        return false;
    const QByteArray name = nameOf(item);
    const int e = platform::renameNoReplaceAt(sourceParent(), name, destParent(), name);
    if (e == 0)
        return true;
    if (e == EXDEV) {
        m_crossDevice = true;
        return false;
    }
    if (e == EEXIST)
        return false; // dealt with like any name already taken
    reportWriteError(destPath(item), e);
    return true;
}

// A new name in the target for the copy made of first: its folder is found again from the
// top of the copy, one level at a time, never through a link.
int TreeOperation::linkToFirstCopy(const Item &first, const QByteArray &name)
{
    if (m_open.empty())
        return ENOENT;
    const OpenDirectory *dir = &m_open.front().dest;
    OpenDirectory held;
    const QByteArray folders(m_names.constData() + first.offset,
                             first.nameOffset > first.offset ? first.nameOffset - first.offset - 1
                                                             : 0);
    if (!folders.isEmpty()) {
        for (const QByteArray &part : folders.split('/')) {
            OpenDirectory next;
            if (const int e = dir->openChild(part, &next))
                return e;
            held = std::move(next);
            dir = &held;
        }
    }
    return platform::makeHardLinkAt(*dir, nameOf(first), destParent(), name);
}

void TreeOperation::copyFileItem(const Item &item)
{
    if (renamedInstead(item))
        return;
    const QByteArray name = nameOf(item);
    const std::pair<std::uint64_t, std::uint64_t> key{item.status.device, item.status.inode};
    if (item.status.links > 1) {
        const auto first = m_linkedCopies.find(key);
        // A name taken in the target, or a file system without links, takes the
        // ordinary way below.
        if (first != m_linkedCopies.end() && linkToFirstCopy(m_items[first->second], name) == 0) {
            if (m_move)
                removeSource(item);
            return;
        }
    }
    const platform::CopyResult r =
        platform::copyFileAt(sourceParent(), name, destParent(), name, m_copyControl);
    switch (r.outcome) {
    case platform::CopyOutcome::Copied:
        if (item.status.links > 1)
            m_linkedCopies.emplace(key, static_cast<std::size_t>(&item - m_items.data()));
        if (m_move)
            removeSource(item);
        return;
    case platform::CopyOutcome::TargetExists:
        handleExisting(item, false, QByteArray());
        return;
    case platform::CopyOutcome::SameFile:
        report(Kind::SameFile, destPath(item));
        return;
    case platform::CopyOutcome::NotRegular:
        report(Kind::Special, sourcePath(item));
        return;
    case platform::CopyOutcome::SourceError:
        report(Kind::Unreadable, sourcePath(item), r.error);
        return;
    case platform::CopyOutcome::TargetError:
        reportWriteError(destPath(item), r.error);
        return;
    case platform::CopyOutcome::Cancelled:
        m_stopped = true;
        return;
    }
}

void TreeOperation::copySymlinkItem(const Item &item)
{
    if (renamedInstead(item))
        return;
    const QByteArray name = nameOf(item);
    QByteArray link;
    if (const int error = platform::readSymlinkAt(sourceParent(), name, &link)) {
        report(Kind::Unreadable, sourcePath(item), error);
        return;
    }
    if (const int error = platform::makeSymlinkAt(link, destParent(), name)) {
        if (error == EEXIST)
            handleExisting(item, true, link);
        else
            reportWriteError(destPath(item), error);
        return;
    }
    (void)platform::setSymlinkTimesAt(destParent(), name, item.status.accessed,
                                      item.status.modified);
    if (m_move)
        removeSource(item);
}

void TreeOperation::handleExisting(const Item &item, bool symlink, const QByteArray &linkTarget)
{
    const QByteArray dest = destPath(item);
    EntryStatus there;
    const bool known = platform::statusAt(destParent(), nameOf(item), &there, false) == 0;
    if (known && there.kind == EntryKind::Directory) {
        report(Kind::DirectoryInPlaceOfFile, dest);
        return;
    }
    ReplaceAnswer answer = ReplaceAnswer::Yes;
    if (!m_replaceAll) {
        // A file nobody may write to is said to be so, so that its replacement is no surprise.
        const bool readOnly =
            known && there.kind == EntryKind::File && (there.permissions & 0222) == 0;
        answer = m_asker.askReplace(platform::decodeName(dest), readOnly);
        if (answer == ReplaceAnswer::YesToAll)
            m_replaceAll = true;
    }
    if (answer == ReplaceAnswer::No)
        return;
    if (answer == ReplaceAnswer::Cancel) {
        m_stopped = true;
        return;
    }
    if (replaceWithCopy(item, symlink, linkTarget) && m_move)
        removeSource(item);
}

// True when a copy now stands in the old file's place (so a move still has to remove
// its source); false when nothing was replaced or the source itself was moved over it.
bool TreeOperation::replaceWithCopy(const Item &item, bool symlink, const QByteArray &linkTarget)
{
    const QByteArray name = nameOf(item);
    const QByteArray dest = destPath(item);
    const OpenDirectory &from = sourceParent();
    const OpenDirectory &to = destParent();
    if (m_move && !m_crossDevice) {
        const int error = platform::renameReplacingAt(from, name, to, name);
        if (error == 0)
            return false; // moved over the old one; nothing left to remove
        if (error != EXDEV) {
            reportWriteError(dest, error);
            return false;
        }
        m_crossDevice = true;
    }
    // The new content goes to a free name beside the old file and replaces it in one
    // rename, so a failure leaves the old file as it was. The name says whose it is, so
    // that one left by a killed run can be told and removed.
    QByteArray temp;
    for (int attempt = 0;; ++attempt) {
        temp = platform::ownedTemporaryName("copy");
        if (symlink) {
            const int error = platform::makeSymlinkAt(linkTarget, to, temp);
            if (error == 0) {
                (void)platform::setSymlinkTimesAt(to, temp, item.status.accessed,
                                                  item.status.modified);
                break;
            }
            if (error == EEXIST && attempt < 100)
                continue;
            reportWriteError(dest, error);
            return false;
        }
        const platform::CopyResult r = platform::copyFileAt(from, name, to, temp, m_copyControl);
        if (r.ok())
            break;
        if (r.outcome == platform::CopyOutcome::TargetExists && attempt < 100)
            continue;
        if (r.outcome == platform::CopyOutcome::SourceError)
            report(Kind::Unreadable, sourcePath(item), r.error);
        else if (r.outcome == platform::CopyOutcome::Cancelled)
            m_stopped = true;
        else
            reportWriteError(dest, r.error ? r.error : EEXIST);
        return false;
    }
    if (const int error = platform::renameReplacingAt(to, temp, to, name)) {
        (void)platform::removeFileAt(to, temp);
        reportWriteError(dest, error);
        return false;
    }
    return true;
}

void TreeOperation::removeSource(const Item &item)
{
    if (const int error = platform::removeFileAt(sourceParent(), nameOf(item)))
        report(Kind::CannotRemoveSource, sourcePath(item), error);
}

void TreeOperation::passOver(std::size_t from, std::size_t to)
{
    for (std::size_t k = from; k < to; ++k)
        countDone(m_items[k]);
}

void TreeOperation::countDone(const Item &item)
{
    if (item.scanError || item.isDirectory())
        return;
    m_progress.filesDone.fetch_add(1);
    m_bytesBase += item.fileSize();
    m_progress.bytesDone.store(m_bytesBase);
}

} // namespace

void copyOrMoveTree(const QString &source, const QString &target, TreeCopyMode mode,
                    CopyProgress &progress, TreeCopyAsker &asker)
{
    TreeOperation operation(mode == TreeCopyMode::Move, progress, asker);
    operation.run(platform::encodeName(source), platform::encodeName(target));
}

} // namespace files
