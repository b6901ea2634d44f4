#include "core/files/treecopy.h"

#include "core/files/copyprogress.h"
#include "core/platform/encodedfs.h"
#include "core/platform/filecopy.h"
#include "core/platform/fsops.h"
#include "core/platform/namecodec.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <map>
#include <vector>

namespace files {

namespace {

using platform::EntryKind;
using platform::EntryStatus;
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
    std::uint32_t end = 0; // directories: one past their last descendant
    int scanError = 0;     // errno when the entry or the directory could not be read
    EntryStatus status;

    bool isDirectory() const { return status.kind == EntryKind::Directory; }
    qint64 fileSize() const { return status.kind == EntryKind::File ? status.size : 0; }
};

class TreeOperation
{
public:
    TreeOperation(bool move, CopyProgress &progress, TreeCopyAsker &asker);

    void run(const QByteArray &source, const QByteArray &target);

private:
    void report(Kind kind, const QByteArray &path, int error = 0);
    void reportWriteError(const QByteArray &path, int error);

    void scanDirectory(const QByteArray &dir, const QByteArray &relative);
    std::size_t addItem(const QByteArray &relative, const EntryStatus &status, int scanError);

    QByteArray sourcePath(const Item &item) const { return joined(m_sourceRoot, item); }
    QByteArray destPath(const Item &item) const { return joined(m_destRoot, item); }
    QByteArray joined(const QByteArray &root, const Item &item) const;
    QString relativeName(const Item &item) const;

    void copyAll();
    // Returns whether the directory is entered (else its subtree is passed over).
    bool enterDirectory(const Item &item, bool *created);
    void finishDirectory(const Item &item, bool created);
    void copyFileItem(const Item &item);
    void copySymlinkItem(const Item &item);
    bool renamedInstead(const QByteArray &from, const QByteArray &to);
    void handleExisting(const Item &item, bool symlink, const QByteArray &linkTarget);
    bool replaceWithCopy(const Item &item, bool symlink, const QByteArray &linkTarget);
    void removeSource(const QByteArray &path);
    void passOver(std::size_t from, std::size_t to);
    void countDone(const Item &item);

    bool m_move = false;
    CopyProgress &m_progress;
    TreeCopyAsker &m_asker;
    platform::CopyControl m_copyControl;

    QByteArray m_sourceRoot;
    QByteArray m_destRoot;
    QByteArray m_rootName;
    QByteArray m_names;
    std::vector<Item> m_items;
    bool m_stopped = false;
    bool m_replaceAll = false;
    bool m_crossDevice = false;
    // Files with several names: the copy made for the first name met, so that the other
    // names become names of that copy too.
    std::map<std::pair<std::uint64_t, std::uint64_t>, QByteArray> m_linkedCopies;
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

QString TreeOperation::relativeName(const Item &item) const
{
    QByteArray name = m_rootName;
    if (item.length > 0)
        name.append('/').append(m_names.constData() + item.offset, item.length);
    return platform::displayName(platform::decodeName(name));
}

std::size_t TreeOperation::addItem(const QByteArray &relative, const EntryStatus &status,
                                   int scanError)
{
    Item item;
    item.offset = static_cast<std::uint32_t>(m_names.size());
    item.length = static_cast<std::uint32_t>(relative.size());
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

void TreeOperation::scanDirectory(const QByteArray &dir, const QByteArray &relative)
{
    if (m_progress.cancelRequested.load())
        return;
    std::vector<platform::NamedEntryStatus> children;
    if (const int error = platform::listWithStatus(dir, &children)) {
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
            scanDirectory(dir + '/' + child.name, rel);
            m_items[index].end = static_cast<std::uint32_t>(m_items.size());
        }
    }
}

void TreeOperation::run(const QByteArray &sourceArg, const QByteArray &targetArg)
{
    m_sourceRoot = withoutTrailingSeparators(sourceArg);
    const QByteArray target = withoutTrailingSeparators(targetArg);
    m_rootName = m_sourceRoot.mid(m_sourceRoot.lastIndexOf('/') + 1);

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

    EntryStatus tgt;
    if (const int error = platform::entryStatus(target, &tgt, true)) {
        reportWriteError(target, error);
        return;
    }
    if (tgt.kind != EntryKind::Directory) {
        reportWriteError(target, ENOTDIR);
        return;
    }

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
            const qsizetype slash = walk.lastIndexOf('/');
            walk = slash <= 0 ? QByteArray("/") : walk.left(slash);
        }
    }

    m_destRoot = (target == "/" ? QByteArray() : target) + '/' + m_rootName;
    EntryStatus dst;
    if (platform::entryStatus(m_destRoot, &dst, false) == 0) {
        EntryStatus dstFollowed;
        if (platform::entryStatus(m_destRoot, &dstFollowed, true) == 0 &&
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
    } else if (renamedInstead(m_sourceRoot, m_destRoot)) {
        return;
    }

    addItem(QByteArray(), src, 0);
    if (rootIsDir) {
        scanDirectory(m_sourceRoot, QByteArray());
        m_items.front().end = static_cast<std::uint32_t>(m_items.size());
    }
    copyAll();
}

void TreeOperation::copyAll()
{
    struct Open
    {
        std::size_t index;
        bool created;
    };
    std::vector<Open> open;
    std::size_t i = 0;
    const std::size_t n = m_items.size();
    while (i < n) {
        while (!open.empty() && i >= m_items[open.back().index].end) {
            finishDirectory(m_items[open.back().index], open.back().created);
            open.pop_back();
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
            bool created = false;
            if (enterDirectory(item, &created)) {
                open.push_back({i, created});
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
    while (!open.empty()) {
        finishDirectory(m_items[open.back().index], open.back().created);
        open.pop_back();
    }
}

bool TreeOperation::enterDirectory(const Item &item, bool *created)
{
    const QByteArray dest = destPath(item);
    // The top directory had its rename tried before the tree was listed.
    if (&item != &m_items.front() && renamedInstead(sourcePath(item), dest))
        return false;
    // Owner-only while it fills; the source's bits come when it is complete.
    const int error = platform::makeDirectoryEncoded(dest, 0700);
    if (error == 0) {
        *created = true;
        return true;
    }
    EntryStatus st;
    if (error == EEXIST && platform::entryStatus(dest, &st, false) == 0) {
        if (st.kind == EntryKind::Directory)
            return true; // merged; the one question was asked for the top directory
        report(Kind::FileInPlaceOfDirectory, dest);
        return false;
    }
    reportWriteError(dest, error);
    return false;
}

void TreeOperation::finishDirectory(const Item &item, bool created)
{
    const QByteArray dest = destPath(item);
    if (created) {
        (void)platform::setPermissions(dest, item.status.permissions);
        (void)platform::setTimes(dest, item.status.accessed, item.status.modified, true);
    }
    // Empty only when everything in it has moved; otherwise it stays, with what was
    // not moved.
    if (m_move)
        (void)platform::removeDirectoryEncoded(sourcePath(item));
}

// A move tries a rename first. True when that dealt with the entry: it moved (with all it
// holds), or the rename failed and the failure was reported. False when it is to be
// copied: a copy, a name already taken there, or another file system (remembered, so
// later entries go straight to the copy).
bool TreeOperation::renamedInstead(const QByteArray &from, const QByteArray &to)
{
    if (!m_move || m_crossDevice)
        return false;
    const int e = platform::renameNoReplace(platform::decodeName(from), platform::decodeName(to));
    if (e == 0)
        return true;
    if (e == EXDEV) {
        m_crossDevice = true;
        return false;
    }
    if (e == EEXIST)
        return false; // dealt with like any name already taken
    reportWriteError(to, e);
    return true;
}

void TreeOperation::copyFileItem(const Item &item)
{
    const QByteArray source = sourcePath(item);
    const QByteArray dest = destPath(item);
    if (renamedInstead(source, dest))
        return;
    const std::pair<std::uint64_t, std::uint64_t> key{item.status.device, item.status.inode};
    if (item.status.links > 1) {
        const auto first = m_linkedCopies.find(key);
        // A name taken in the target, or a file system without links, takes the
        // ordinary way below.
        if (first != m_linkedCopies.end() && platform::makeHardLink(first->second, dest) == 0) {
            if (m_move)
                removeSource(source);
            return;
        }
    }
    const platform::CopyResult r = platform::copyFileEncoded(source, dest, m_copyControl);
    switch (r.outcome) {
    case platform::CopyOutcome::Copied:
        if (item.status.links > 1)
            m_linkedCopies.emplace(key, dest);
        if (m_move)
            removeSource(source);
        return;
    case platform::CopyOutcome::TargetExists:
        handleExisting(item, false, QByteArray());
        return;
    case platform::CopyOutcome::SameFile:
        report(Kind::SameFile, dest);
        return;
    case platform::CopyOutcome::NotRegular:
        report(Kind::Special, source);
        return;
    case platform::CopyOutcome::SourceError:
        report(Kind::Unreadable, source, r.error);
        return;
    case platform::CopyOutcome::TargetError:
        reportWriteError(dest, r.error);
        return;
    case platform::CopyOutcome::Cancelled:
        m_stopped = true;
        return;
    }
}

void TreeOperation::copySymlinkItem(const Item &item)
{
    const QByteArray source = sourcePath(item);
    const QByteArray dest = destPath(item);
    if (renamedInstead(source, dest))
        return;
    QByteArray link;
    if (const int error = platform::readSymlink(source, &link)) {
        report(Kind::Unreadable, source, error);
        return;
    }
    if (const int error = platform::makeSymlink(link, dest)) {
        if (error == EEXIST)
            handleExisting(item, true, link);
        else
            reportWriteError(dest, error);
        return;
    }
    (void)platform::setTimes(dest, item.status.accessed, item.status.modified, false);
    if (m_move)
        removeSource(source);
}

void TreeOperation::handleExisting(const Item &item, bool symlink, const QByteArray &linkTarget)
{
    const QByteArray dest = destPath(item);
    EntryStatus there;
    if (platform::entryStatus(dest, &there, false) == 0 && there.kind == EntryKind::Directory) {
        report(Kind::DirectoryInPlaceOfFile, dest);
        return;
    }
    ReplaceAnswer answer = ReplaceAnswer::Yes;
    if (!m_replaceAll) {
        answer = m_asker.askReplace(platform::decodeName(dest));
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
        removeSource(sourcePath(item));
}

// True when a copy now stands in the old file's place (so a move still has to remove
// its source); false when nothing was replaced or the source itself was moved over it.
bool TreeOperation::replaceWithCopy(const Item &item, bool symlink, const QByteArray &linkTarget)
{
    const QByteArray source = sourcePath(item);
    const QByteArray dest = destPath(item);
    if (m_move && !m_crossDevice) {
        const int error = platform::renameReplacing(source, dest);
        if (error == 0)
            return false; // moved over the old one; nothing left to remove
        if (error != EXDEV) {
            reportWriteError(dest, error);
            return false;
        }
        m_crossDevice = true;
    }
    // The new content goes to a free name beside the old file and replaces it in one
    // rename, so a failure leaves the old file as it was.
    const qsizetype slash = dest.lastIndexOf('/');
    const QByteArray dir = dest.left(slash + 1);
    QByteArray temp;
    for (int attempt = 0;; ++attempt) {
        temp =
            dir + ".~copy-" +
            QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0');
        if (symlink) {
            const int error = platform::makeSymlink(linkTarget, temp);
            if (error == 0) {
                (void)platform::setTimes(temp, item.status.accessed, item.status.modified, false);
                break;
            }
            if (error == EEXIST && attempt < 100)
                continue;
            reportWriteError(dest, error);
            return false;
        }
        const platform::CopyResult r = platform::copyFileEncoded(source, temp, m_copyControl);
        if (r.ok())
            break;
        if (r.outcome == platform::CopyOutcome::TargetExists && attempt < 100)
            continue;
        if (r.outcome == platform::CopyOutcome::SourceError)
            report(Kind::Unreadable, source, r.error);
        else if (r.outcome == platform::CopyOutcome::Cancelled)
            m_stopped = true;
        else
            reportWriteError(dest, r.error ? r.error : EEXIST);
        return false;
    }
    if (const int error = platform::renameReplacing(temp, dest)) {
        (void)platform::removeFileEncoded(temp);
        reportWriteError(dest, error);
        return false;
    }
    return true;
}

void TreeOperation::removeSource(const QByteArray &path)
{
    if (const int error = platform::removeFileEncoded(path))
        report(Kind::CannotRemoveSource, path, error);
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
