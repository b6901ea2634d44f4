/*
 * Copies or moves one file, link or folder into a target folder under its own name, reporting
 * progress and asking the user about clashes. run checks source and target and, for a move, tries
 * one rename of the whole source; if that does not finish the job, scan flattens the source tree
 * into m_items in pre-order and copyAll walks that list. A directory item's end index bounds its
 * subtree, so a skipped or wholly renamed folder is passed over in one step while its files still
 * count as done. addItem fills the progress totals, countDone the done counts.
 */
#include "gui/widgets/treecopy.h"

#include "core/platform/filecopy.h"
#include "core/platform/fs.h"
#include "core/platform/fsops.h"
#include "core/platform/namecodec.h"
#include "gui/widgets/copyprogress.h"
#include "gui/widgets/messagebox.h"

#include <QElapsedTimer>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace widgets {

namespace {

// A short copy ends before its window would only flash up.
constexpr int ShowDelayMs = 400;

// The values equal the indexes of the buttons built in askReplace, in the same order, so the index
// askChoice returns reads directly as one of these answers.
enum ReplaceAnswer : int
{
    ReplaceYes = 0,
    ReplaceAll = 1,
    ReplaceNo = 2,
    ReplaceCancel = 3
};

// Turns raw path bytes into text for messages, through platform::decodeName and then
// platform::displayName.
QString shown(const QByteArray &path)
{
    return platform::displayName(platform::decodeName(path));
}

// Drops trailing slashes but keeps a lone root: "/a/b//" becomes "/a/b", while "/" stays "/"
// because the loop stops at size 1.
QByteArray withoutTrailingSeparators(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

// Device and inode numbers together identify one file whatever path reached it.
bool sameEntry(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// One entry of the source tree, in the order it is copied: a directory before what it
// holds. Paths are relative to the source and kept in one buffer.
struct Item
{
    // Where this entry's relative path starts in m_names and how many bytes it takes; the root has
    // length 0, so joined returns the root path itself.
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    // A non-directory keeps end equal to its own index plus one.
    std::uint32_t end = 0; // directories: one past their last descendant
    mode_t mode = 0;
    // Bytes of a regular file, 0 for anything else, so byte totals and m_bytesBase count file
    // content only.
    qint64 size = 0;
    struct timespec atime = {};
    struct timespec mtime = {};
    int scanError = 0; // errno when the entry or the directory could not be read
    // Taken from the scan; copyFileItem uses device, inode and link count to give the names of one
    // multiply linked file a single copy.
    dev_t device = 0;
    ino_t inode = 0;
    nlink_t links = 0;
};

// Holds one copy or move from start to end: the flattened source tree, both roots, the flags that
// stop or change later steps, and the progress it updates. copyOrMoveTree makes one per call and
// calls run once on it.
class TreeOperation
{
public:
    TreeOperation(QWidget *owner, bool move, files::CopyProgress &progress)
        : m_owner(owner), m_move(move), m_progress(progress),
          m_verb(move ? QStringLiteral("移動") : QStringLiteral("コピー")),
          m_title(move ? QStringLiteral("ファイルの移動") : QStringLiteral("ファイルのコピー"))
    {
    }

    void run(const QByteArray &source, const QByteArray &target);

private:
    // Talking to the user, always on the window thread.
    void report(const QString &text);
    bool askYes(const QString &text);
    int askReplace(const QByteArray &dest);
    void reportUnreadable(const QByteArray &path, int error);
    void reportWriteError(const QByteArray &path, int error);

    void scan(const QByteArray &root, const struct stat &rootStat);
    void scanDirectory(const QByteArray &dir, const QByteArray &relative);
    std::size_t addItem(const QByteArray &relative, const struct stat &st, int scanError);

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
    bool tryRename(const QByteArray &from, const QByteArray &to, bool *done);
    void handleExisting(const Item &item, bool symlink, const QByteArray &linkTarget);
    bool replaceWithCopy(const Item &item, bool symlink, const QByteArray &linkTarget);
    void removeSource(const QByteArray &path);
    void passOver(std::size_t from, std::size_t to);
    void countDone(const Item &item);

    QWidget *m_owner = nullptr;
    bool m_move = false;
    files::CopyProgress &m_progress;
    QString m_verb;
    QString m_title;

    // Source path without trailing slashes; joined puts item paths onto it and onto m_destRoot.
    QByteArray m_sourceRoot;
    QByteArray m_destRoot;
    // Last path component of the source, used to name the destination and to form the progress
    // name.
    QByteArray m_rootName;
    // Every item's relative path, packed back to back with no separators; each Item's offset and
    // length index into it.
    QByteArray m_names;
    std::vector<Item> m_items;
    // Set by a write error, a Cancel answer or a cancelled copy; copyAll stops before the next
    // item once it is set.
    bool m_stopped = false;
    // Set by the Yes to all answer; later clashes are replaced without asking.
    bool m_replaceAll = false;
    // Set after the first EXDEV from a rename; later items skip the rename attempt and go straight
    // to copying.
    bool m_crossDevice = false;
    // Files with several names: the copy made for the first name met, so that the other
    // names become names of that copy too.
    std::map<std::pair<dev_t, ino_t>, QByteArray> m_linkedCopies;
    // Sum of the sizes of items already counted done; the copy callbacks add the current file's
    // bytes on top of it.
    qint64 m_bytesBase = 0;
    QElapsedTimer m_nameClock;
};

void TreeOperation::report(const QString &text)
{
    // Only shows a warning; unlike reportWriteError it does not stop the operation.
    runOnWindowThread([&] { messageBox(m_owner, text, MbIconExclamation, m_title); });
}

bool TreeOperation::askYes(const QString &text)
{
    // Starts as IdNo, so the question counts as declined unless the box returns IdYes.
    int answer = IdNo;
    runOnWindowThread(
        [&] { answer = messageBox(m_owner, text, MbYesNo | MbIconQuestion, m_title); });
    return answer == IdYes;
}

int TreeOperation::askReplace(const QByteArray &dest)
{
    const QString text = shown(dest) + QStringLiteral("\nには同じ名前のファイルが既にあります。\n"
                                                      "置き換えますか？");
    const QList<QString> buttons{QStringLiteral("はい(&Y)"), QStringLiteral("すべてはい(&A)"),
                                 QStringLiteral("いいえ(&N)"), QStringLiteral("キャンセル")};
    // Starts at ReplaceCancel, which handleExisting treats as a stop if no other answer is set.
    int answer = ReplaceCancel;
    runOnWindowThread(
        [&] { answer = askChoice(m_owner, text, m_title, buttons, ReplaceNo, ReplaceCancel); });
    return answer;
}

void TreeOperation::reportUnreadable(const QByteArray &path, int error)
{
    // A read failure only skips the entry; the operation goes on.
    report(shown(path) + QStringLiteral("\nを読み込めないため、スキップします。\n") +
           platform::errorText(error));
}

void TreeOperation::reportWriteError(const QByteArray &path, int error)
{
    report(shown(path) + QStringLiteral("\nに") + m_verb + QStringLiteral("できません。\n") +
           platform::errorText(error));
    // Any write failure stops the operation: copyAll breaks out before its next item.
    m_stopped = true;
}

// Appends the item's relative path to root with one slash between: root "/a" and item "b/c" give
// "/a/b/c", and no second slash is added when root already ends in one.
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

// For source "/home/u/docs" and item "x/y.txt" this gives "docs/x/y.txt", the name passed to
// setCurrentName.
QString TreeOperation::relativeName(const Item &item) const
{
    QByteArray name = m_rootName;
    if (item.length > 0)
        name.append('/').append(m_names.constData() + item.offset, item.length);
    return shown(name);
}

// Appends one entry and its path bytes and adds what it counts to the progress totals. The new
// item's end is its own index plus one; scan and scanDirectory widen it for directories once their
// children are added. Unreadable entries and directories add nothing, matching what countDone
// counts, so filesDone can reach filesTotal exactly.
std::size_t TreeOperation::addItem(const QByteArray &relative, const struct stat &st, int scanError)
{
    Item item;
    item.offset = static_cast<std::uint32_t>(m_names.size());
    item.length = static_cast<std::uint32_t>(relative.size());
    item.mode = st.st_mode;
    item.size = S_ISREG(st.st_mode) ? static_cast<qint64>(st.st_size) : 0;
    item.atime = st.st_atim;
    item.mtime = st.st_mtim;
    item.scanError = scanError;
    item.device = st.st_dev;
    item.inode = st.st_ino;
    item.links = st.st_nlink;
    m_names.append(relative);
    m_items.push_back(item);
    const std::size_t index = m_items.size() - 1;
    m_items[index].end = static_cast<std::uint32_t>(index + 1);
    // Symlinks and special files count as files of zero bytes.
    if (!scanError) {
        if (S_ISREG(st.st_mode)) {
            m_progress.bytesTotal.fetch_add(item.size);
            m_progress.filesTotal.fetch_add(1);
        } else if (!S_ISDIR(st.st_mode)) {
            m_progress.filesTotal.fetch_add(1);
        }
    }
    return index;
}

void TreeOperation::scan(const QByteArray &root, const struct stat &rootStat)
{
    // The root is added first with an empty relative path, so it is item 0; enterDirectory relies
    // on this when it compares with m_items.front().
    const std::size_t index = addItem(QByteArray(), rootStat, 0);
    if (S_ISDIR(rootStat.st_mode)) {
        scanDirectory(root, QByteArray());
        m_items[index].end = static_cast<std::uint32_t>(m_items.size());
    }
}

void TreeOperation::scanDirectory(const QByteArray &dir, const QByteArray &relative)
{
    // A cancel during the scan leaves this directory without children; copyAll checks the same
    // flag before its first item.
    if (m_progress.cancelRequested.load())
        return;
    DIR *d = ::opendir(dir.constData());
    // m_items.back() is this directory's own item, since every call comes directly after the
    // addItem for it.
    if (!d) {
        // Reported when the copy reaches the directory, in its place.
        m_items.back().scanError = errno;
        return;
    }
    struct Child
    {
        QByteArray name;
        struct stat st = {};
        int error = 0;
    };
    std::vector<Child> children;
    const int fd = ::dirfd(d);
    // All entries are read and stat'ed before any is descended, without following links, so a link
    // to a directory stays a link and is not entered.
    while (const dirent *e = ::readdir(d)) {
        const char *n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        Child child;
        child.name = QByteArray(n);
        if (::fstatat(fd, n, &child.st, AT_SYMLINK_NOFOLLOW) != 0)
            child.error = errno;
        children.push_back(std::move(child));
    }
    ::closedir(d); // before going deeper, so a deep tree holds one handle at a time
    // Sorted by the bytes of the name, so the copy order does not depend on readdir's order.
    std::sort(children.begin(), children.end(),
              [](const Child &a, const Child &b) { return a.name < b.name; });
    for (const Child &child : children) {
        const QByteArray rel = relative.isEmpty() ? child.name : relative + '/' + child.name;
        const std::size_t index = addItem(rel, child.st, child.error);
        if (!child.error && S_ISDIR(child.st.st_mode)) {
            scanDirectory(dir + '/' + child.name, rel);
            // Set after the whole subtree is appended, so end is one past its last descendant and
            // the list stays in pre-order.
            m_items[index].end = static_cast<std::uint32_t>(m_items.size());
        }
    }
}

// Checks source and target, refuses a copy into the source or onto itself, asks before merging
// into an existing folder, and for a move to a free name first tries one rename of the whole
// source. Only when that does not finish the job are the tree scanned and copied.
void TreeOperation::run(const QByteArray &sourceArg, const QByteArray &targetArg)
{
    m_sourceRoot = withoutTrailingSeparators(sourceArg);
    const QByteArray target = withoutTrailingSeparators(targetArg);
    // For "/home/u/docs" the root name is "docs".
    m_rootName = m_sourceRoot.mid(m_sourceRoot.lastIndexOf('/') + 1);

    struct stat src;
    // lstat, so a link at the source is seen as a link; the copy case below is the only one that
    // follows it.
    if (::lstat(m_sourceRoot.constData(), &src) != 0) {
        reportUnreadable(m_sourceRoot, errno);
        return;
    }
    // The directory a pane shows may be reached through a link: a copy takes the
    // directory; a move moves the link, as a rename would.
    struct stat followed;
    if (!m_move && S_ISLNK(src.st_mode) && ::stat(m_sourceRoot.constData(), &followed) == 0 &&
        S_ISDIR(followed.st_mode))
        src = followed;
    const bool rootIsDir = S_ISDIR(src.st_mode);

    struct stat tgt;
    // The target is followed through links and must be an existing directory; otherwise a write
    // error is reported, which stops the operation.
    if (::stat(target.constData(), &tgt) != 0) {
        reportWriteError(target, errno);
        return;
    }
    if (!S_ISDIR(tgt.st_mode)) {
        reportWriteError(target, ENOTDIR);
        return;
    }

    // Only a directory source can contain the target.
    if (rootIsDir) {
        // The target, or any directory above it, being the source means the copy
        // would land inside what it is copying.
        char *real = ::realpath(target.constData(), nullptr);
        // realpath resolves links in the target so the walk climbs its real parents; if it fails,
        // the path is walked as given.
        QByteArray walk = real ? QByteArray(real) : target;
        std::free(real);
        for (;;) {
            struct stat st;
            if (::stat(walk.constData(), &st) == 0 && sameEntry(st, src)) {
                report(m_verb + QStringLiteral("先のフォルダが") + m_verb +
                       QStringLiteral("元のフォルダの中にあるため、") + m_verb +
                       QStringLiteral("できません。\n") + m_verb + QStringLiteral("元: ") +
                       shown(m_sourceRoot) + QStringLiteral("\n") + m_verb +
                       QStringLiteral("先: ") + shown(target));
                return;
            }
            if (walk == "/" || walk.isEmpty())
                break;
            // Each step cuts the last component: "/home/u/docs/sub" becomes "/home/u/docs", then
            // "/home/u", "/home" and "/", which is checked once and ends the walk. Copying
            // /home/u/docs into /home/u/docs/sub matches at the second step.
            const qsizetype slash = walk.lastIndexOf('/');
            walk = slash <= 0 ? QByteArray("/") : walk.left(slash);
        }
    }

    // A target of "/" gives "/docs" rather than "//docs".
    m_destRoot = (target == "/" ? QByteArray() : target) + '/' + m_rootName;
    struct stat dst;
    if (::lstat(m_destRoot.constData(), &dst) == 0) {
        struct stat dstFollowed;
        // stat follows a link at the destination, so a destination that is the source, or a link
        // to it, is refused; for example copying /a/docs into /a.
        if (::stat(m_destRoot.constData(), &dstFollowed) == 0 && sameEntry(dstFollowed, src)) {
            report(m_verb + QStringLiteral("元と") + m_verb + QStringLiteral("先が同じです。\n") +
                   shown(m_sourceRoot));
            return;
        }
        // The merge is asked about once here; enterDirectory then merges any nested folder that
        // already exists without asking.
        if (rootIsDir && S_ISDIR(dst.st_mode)) {
            if (!askYes(shown(m_destRoot) +
                        QStringLiteral("\nには同じ名前のフォルダが既にあります。\nこのフォルダに") +
                        m_verb +
                        QStringLiteral("しますか？同じ名前のファイルは置き換える前に確認します。")))
                return;
        } else if (rootIsDir) {
            // Only a directory source stops at a non-directory destination; a file or link source
            // goes on, and its clash is handled when the copy reaches it.
            report(shown(m_destRoot) +
                   QStringLiteral("\nには同じ名前のファイルがあるため、フォルダを") + m_verb +
                   QStringLiteral("できません。"));
            return;
        }
    } else if (m_move) {
        // Ends the operation when the rename succeeds or fails with a reported error; across
        // devices or on EEXIST it falls through to scanning and copying.
        bool done = false;
        if (!tryRename(m_sourceRoot, m_destRoot, &done) || done)
            return;
    }

    // For a copied link to a directory this is the followed stat, so scan treats the root as a
    // directory.
    scan(m_sourceRoot, src);
    copyAll();
}

// Walks m_items in order with a stack of entered directories; before each item, every directory
// whose end has been reached is finished, innermost first. For items 0 root (end 4), 1 "a" (end
// 3), 2 "a/x", 3 "b": at i = 3 "a" is finished, "b" is copied, and the root is finished after the
// loop.
void TreeOperation::copyAll()
{
    struct Open
    {
        // Index of the directory's item, and whether this run created it, which decides whether
        // finishDirectory sets its mode and times.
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
        // Cancel is checked between items; inside a file, the copy callback ends the copy.
        if (m_progress.cancelRequested.load())
            m_stopped = true;
        if (m_stopped)
            break;
        const Item &item = m_items[i];
        // Forming the shown name costs more than copying a small file: only as often
        // as the window could show it, and for every file that takes a while.
        if (!m_nameClock.isValid() || m_nameClock.elapsed() >= 50 || item.size >= (1 << 20)) {
            m_progress.setCurrentName(relativeName(item));
            m_nameClock.start();
        }
        // An unreadable entry is reported once and counted done through its end.
        if (item.scanError) {
            reportUnreadable(sourcePath(item), item.scanError);
            passOver(i, item.end);
            i = item.end;
            continue;
        }
        if (S_ISDIR(item.mode)) {
            bool created = false;
            if (enterDirectory(item, &created)) {
                open.push_back({i, created});
                ++i;
            } else {
                // A directory not entered, whether refused, failed or renamed whole, has its whole
                // subtree counted done in one step.
                passOver(i, item.end);
                i = item.end;
            }
            continue;
        }
        if (S_ISREG(item.mode))
            copyFileItem(item);
        else if (S_ISLNK(item.mode))
            copySymlinkItem(item);
        else
            report(shown(sourcePath(item)) +
                   QStringLiteral("\nは特殊なファイル（FIFO、ソケット、デバイス）のため、"
                                  "スキップします。"));
        // Every non-directory item is counted done whether it was copied, skipped or refused, so
        // progress moves past its size either way.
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

// Returns true with *created set when the destination directory is made here, true without it when
// an existing directory is merged, and false when the subtree is to be passed over. In a move each
// directory other than the root is first offered to one rename; the root is dealt with in run.
bool TreeOperation::enterDirectory(const Item &item, bool *created)
{
    const QByteArray dest = destPath(item);
    // Compared by address, since item refers into m_items.
    if (m_move && &item != &m_items.front()) {
        bool done = false;
        if (!tryRename(sourcePath(item), dest, &done))
            return false;
        if (done)
            return false; // the whole subtree moved at once
    }
    // Owner-only while it fills; the source's bits come when it is complete.
    if (::mkdir(dest.constData(), 0700) == 0) {
        *created = true;
        return true;
    }
    const int e = errno;
    struct stat st;
    // EEXIST with a directory there means merge; anything else in its place is reported and
    // skipped without stopping.
    if (e == EEXIST && ::lstat(dest.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true; // merged; the one question was asked for the top directory
        report(shown(dest) + QStringLiteral("\nには同じ名前のファイルがあるため、フォルダを") +
               m_verb + QStringLiteral("できません。"));
        return false;
    }
    // Any other mkdir failure is a write error and stops the operation.
    reportWriteError(dest, e);
    return false;
}

// Runs after everything inside the directory is done. Mode and times are set only on directories
// this run created, leaving merged ones as they were; the times go last because adding entries
// changes a directory's modification time.
void TreeOperation::finishDirectory(const Item &item, bool created)
{
    const QByteArray dest = destPath(item);
    if (created) {
        (void)::chmod(dest.constData(), item.mode & 07777);
        const struct timespec times[2] = {item.atime, item.mtime};
        (void)::utimensat(AT_FDCWD, dest.constData(), times, 0);
    }
    // Empty only when everything in it has moved; otherwise it stays, with what was
    // not moved.
    if (m_move)
        (void)::rmdir(sourcePath(item).constData());
}

// Returns false only after a reported write error, which stops the operation; true means go on,
// with *done telling whether the rename already did the work. Once EXDEV has been seen, later
// calls return at once with *done false, so the rest is copied and sources removed afterwards.
bool TreeOperation::tryRename(const QByteArray &from, const QByteArray &to, bool *done)
{
    *done = false;
    if (m_crossDevice)
        return true;
    const int e = platform::renameNoReplace(platform::decodeName(from), platform::decodeName(to));
    if (e == 0) {
        *done = true;
        return true;
    }
    if (e == EXDEV) {
        m_crossDevice = true;
        return true;
    }
    // The name is taken, so the item goes on to be copied, where the clash is met and asked about.
    if (e == EEXIST)
        return true; // dealt with like any name already taken
    reportWriteError(to, e);
    return false;
}

// A move first tries a rename; when that does not do the work, the content is copied and the
// source removed afterwards. A file with more than one name is linked to the copy made for its
// first name once that copy exists.
void TreeOperation::copyFileItem(const Item &item)
{
    const QByteArray source = sourcePath(item);
    const QByteArray dest = destPath(item);
    if (m_move) {
        bool done = false;
        if (!tryRename(source, dest, &done) || done)
            return;
    }
    const std::pair<dev_t, ino_t> key{item.device, item.inode};
    // Only names met after a Copied outcome find an entry; the first name records its destination
    // below.
    if (item.links > 1) {
        const auto first = m_linkedCopies.find(key);
        // A name taken in the target, or a file system without links, takes the
        // ordinary way below.
        if (first != m_linkedCopies.end() &&
            ::link(first->second.constData(), dest.constData()) == 0) {
            if (m_move)
                removeSource(source);
            return;
        }
    }
    platform::CopyControl control;
    control.noFollow = true;
    // Reports bytes as m_bytesBase plus this file's progress: with 10 MiB done before and 3 MiB of
    // this file copied, bytesDone is 13 MiB. Returning false on a cancel request makes the copy
    // end as Cancelled.
    control.progress = [this](qint64 done, qint64) {
        m_progress.bytesDone.store(m_bytesBase + done);
        return !m_progress.cancelRequested.load();
    };
    const platform::CopyResult r = platform::copyFileEncoded(source, dest, control);
    // Only Copied removes a moved source here; TargetExists leads to the replace question.
    switch (r.outcome) {
    case platform::CopyOutcome::Copied:
        if (item.links > 1)
            m_linkedCopies.emplace(key, dest);
        if (m_move)
            removeSource(source);
        return;
    case platform::CopyOutcome::TargetExists:
        handleExisting(item, false, QByteArray());
        return;
    case platform::CopyOutcome::SameFile:
        report(shown(dest) + QStringLiteral("\nは") + m_verb +
               QStringLiteral("元と同じファイルです。"));
        return;
    case platform::CopyOutcome::NotRegular:
        report(shown(source) +
               QStringLiteral("\nは特殊なファイル（FIFO、ソケット、デバイス）のため、"
                              "スキップします。"));
        return;
    case platform::CopyOutcome::SourceError:
        reportUnreadable(source, r.error);
        return;
    case platform::CopyOutcome::TargetError:
        reportWriteError(dest, r.error);
        return;
    // A cancel during the copy stops the operation; countDone still counts this file.
    case platform::CopyOutcome::Cancelled:
        m_stopped = true;
        return;
    }
}

// Recreates the link with the same target text, not resolved, then copies the times onto the link
// itself.
void TreeOperation::copySymlinkItem(const Item &item)
{
    const QByteArray source = sourcePath(item);
    const QByteArray dest = destPath(item);
    if (m_move) {
        bool done = false;
        if (!tryRename(source, dest, &done) || done)
            return;
    }
    QByteArray link(PATH_MAX, Qt::Uninitialized);
    const ssize_t len =
        ::readlink(source.constData(), link.data(), static_cast<std::size_t>(link.size()));
    if (len < 0) {
        reportUnreadable(source, errno);
        return;
    }
    // readlink writes no terminating null; truncating to its length leaves the bytes
    // null-terminated, as QByteArray keeps its data, which symlink needs.
    link.truncate(len);
    if (::symlink(link.constData(), dest.constData()) != 0) {
        // An existing name leads to the replace question with the link target already read.
        if (errno == EEXIST)
            handleExisting(item, true, link);
        else
            reportWriteError(dest, errno);
        return;
    }
    const struct timespec times[2] = {item.atime, item.mtime};
    (void)::utimensat(AT_FDCWD, dest.constData(), times, AT_SYMLINK_NOFOLLOW);
    if (m_move)
        removeSource(source);
}

// Settles a clash for a file or link: a directory in the way is reported and left; otherwise the
// user is asked unless Yes to all was chosen. No leaves the item, Yes and Yes to all replace it,
// and any other answer stops the operation. A move removes its source only when replaceWithCopy
// puts a copy in place.
void TreeOperation::handleExisting(const Item &item, bool symlink, const QByteArray &linkTarget)
{
    const QByteArray dest = destPath(item);
    struct stat there;
    if (::lstat(dest.constData(), &there) == 0 && S_ISDIR(there.st_mode)) {
        report(shown(dest) + QStringLiteral("\nには同じ名前のフォルダがあるため、ファイルを"
                                            "置き換えられません。"));
        return;
    }
    int answer = ReplaceYes;
    if (!m_replaceAll) {
        answer = askReplace(dest);
        if (answer == ReplaceAll)
            m_replaceAll = true;
    }
    if (answer == ReplaceNo)
        return;
    if (answer != ReplaceYes && answer != ReplaceAll) {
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
    // A same-device move renames the source over the old file in one step; EXDEV switches this and
    // every later item to copying.
    if (m_move && !m_crossDevice) {
        if (::rename(source.constData(), dest.constData()) == 0)
            return false; // moved over the old one; nothing left to remove
        if (errno != EXDEV) {
            reportWriteError(dest, errno);
            return false;
        }
        m_crossDevice = true;
    }
    // The new content goes to a free name beside the old file and replaces it in one
    // rename, so a failure leaves the old file as it was.
    const qsizetype slash = dest.lastIndexOf('/');
    const QByteArray dir = dest.left(slash + 1);
    QByteArray temp;
    // Up to 101 names are tried, each the directory of dest plus ".~copy-" and 8 hex digits of a
    // random 32-bit number, e.g. "/t/d/.~copy-0000002a" for dest "/t/d/f". A taken name is
    // retried; any other failure ends the replacement with the old file kept.
    for (int attempt = 0;; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", QRandomGenerator::global()->generate());
        temp = dir + ".~copy-" + suffix;
        if (symlink) {
            if (::symlink(linkTarget.constData(), temp.constData()) == 0) {
                const struct timespec times[2] = {item.atime, item.mtime};
                (void)::utimensat(AT_FDCWD, temp.constData(), times, AT_SYMLINK_NOFOLLOW);
                break;
            }
            if (errno == EEXIST && attempt < 100)
                continue;
            reportWriteError(dest, errno);
            return false;
        }
        platform::CopyControl control;
        control.noFollow = true;
        control.progress = [this](qint64 done, qint64) {
            m_progress.bytesDone.store(m_bytesBase + done);
            return !m_progress.cancelRequested.load();
        };
        const platform::CopyResult r = platform::copyFileEncoded(source, temp, control);
        if (r.ok())
            break;
        if (r.outcome == platform::CopyOutcome::TargetExists && attempt < 100)
            continue;
        if (r.outcome == platform::CopyOutcome::SourceError)
            reportUnreadable(source, r.error);
        else if (r.outcome == platform::CopyOutcome::Cancelled)
            m_stopped = true;
        else
            reportWriteError(dest, r.error ? r.error : EEXIST);
        return false;
    }
    // Renaming the finished temporary over dest replaces the old file in one step; on failure the
    // temporary is removed and the old file stays.
    if (::rename(temp.constData(), dest.constData()) != 0) {
        const int e = errno;
        ::unlink(temp.constData());
        reportWriteError(dest, e);
        return false;
    }
    return true;
}

// Unlinks a moved file or link once its copy is in place; a failure is reported but does not stop
// the operation, so both copies remain.
void TreeOperation::removeSource(const QByteArray &path)
{
    if (::unlink(path.constData()) != 0) {
        const int e = errno;
        report(shown(path) + QStringLiteral("\nを削除できません。\n") + platform::errorText(e));
    }
}

// Counts every item in [from, to) done, so a skipped or wholly renamed subtree still brings
// filesDone and bytesDone up to the totals.
void TreeOperation::passOver(std::size_t from, std::size_t to)
{
    for (std::size_t k = from; k < to; ++k)
        countDone(m_items[k]);
}

// Counts exactly what addItem added to the totals, readable non-directories, and moves m_bytesBase
// past the item's full size whatever part of it was copied.
void TreeOperation::countDone(const Item &item)
{
    if (item.scanError || S_ISDIR(item.mode))
        return;
    m_progress.filesDone.fetch_add(1);
    m_bytesBase += item.size;
    m_progress.bytesDone.store(m_bytesBase);
}

} // namespace

// An empty source does nothing. Both names are encoded to raw bytes once, and the operation runs
// inside runWithProgress with ShowDelayMs; operation and progress live in this call's frame.
void copyOrMoveTree(QWidget *owner, const QString &source, const QString &target, int mode)
{
    if (source.isEmpty())
        return;
    files::CopyProgress progress;
    progress.filesTotal.store(0);
    TreeOperation operation(owner, mode == MoveMode, progress);
    const QByteArray from = platform::encodeName(source);
    const QByteArray to = platform::encodeName(target);
    runWithProgress(owner,
                    mode == MoveMode ? QStringLiteral("ファイルの移動")
                                     : QStringLiteral("ファイルのコピー"),
                    progress, ShowDelayMs, [&] { operation.run(from, to); });
}

} // namespace widgets
