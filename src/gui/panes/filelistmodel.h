#pragma once

#include "core/files/pattern.h"
#include "core/platform/fs.h"

#include <QAbstractListModel>
#include <QByteArray>

#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace panes {

// The files of one directory that match a pattern, sorted by name without regard to
// case. Names stay in the listing's one byte buffer; the display text is decoded only
// for the rows a view asks for. Directories are never listed; hidden files are.
//
// A new directory or a new read resets the model and reads the directory at once; a new
// pattern resets it and filters the last listing. Inside an open ListingBatch both wait
// until the rows are looked at (see below).
class FileListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using Rows = std::vector<std::uint32_t>;

    // While a batch is open, a file list's directory is read when its rows are next asked
    // for (rowCount, index, data, name) or when the outermost batch closes, whichever
    // comes first; so a new directory, a pattern and a refresh in a row cost one read,
    // and whoever looks meanwhile still sees the directory as it is at that moment.
    //
    // Within a batch a directory is read once: every list that asks for it, file list or
    // directory list, gets that one listing, and lists of one directory under one pattern
    // share their sorted rows too. So both panes opening on one folder cost one read and
    // one sort. A batch therefore holds no change to the file system.
    class ListingBatch
    {
    public:
        ListingBatch();
        ~ListingBatch();
        ListingBatch(const ListingBatch &) = delete;
        ListingBatch &operator=(const ListingBatch &) = delete;

        static bool isOpen();
        // Hands the open batch a listing of dir read elsewhere, for every list that asks for
        // dir within it, and, where pattern is given, the rows of its files under pattern,
        // which may still be being sorted elsewhere (a list that needs them waits for them);
        // nothing when no batch is open.
        static void offer(const QString &dir, std::shared_ptr<const platform::DirListing> listing,
                          const QString &pattern = QString(),
                          std::shared_future<std::shared_ptr<const Rows>> rows = {});
    };

    // One folder read as a whole: its listing and the rows of its files that a pattern
    // gives, in the lists' order. Made on any thread; listing is null when the folder could
    // not be read, error then holding the errno value.
    struct FolderRead
    {
        QString dir;
        QString pattern;
        std::shared_ptr<const platform::DirListing> listing;
        std::shared_ptr<const Rows> rows;
        int error = 0;
    };
    static FolderRead readFolder(const QString &dir, const QString &pattern);
    // Whether an entry of listing is a file that pattern matches; on any thread.
    static std::function<bool(std::uint32_t)> filesUnder(const platform::DirListing &listing,
                                                         const QString &pattern);

    // The whole listing of dir (nothing when it cannot be read, with *error set): inside a
    // batch the one that batch read, else a new read.
    static std::shared_ptr<const platform::DirListing> readDirectory(const QString &dir,
                                                                     int *error = nullptr);
    // The listing of dir that the open batch has read already, if any.
    static std::shared_ptr<const platform::DirListing> sharedListing(const QString &dir);

    // Starts with the files of dir, read when the rows are first asked for.
    explicit FileListModel(const QString &dir, QObject *parent = nullptr);
    ~FileListModel() override;

    // Shows the files of dir. A directory that cannot be read lists nothing.
    void setDirectory(const QString &dir);
    // Reads the directory again.
    void reload();
    // Filters by a new pattern, reusing the last listing unless a read is due anyway.
    void setPattern(const QString &pattern);
    // Reads the directory again on a thread of its own (inside a batch: as reload()). The
    // rows shown stay until the new ones are in; they come in one reset, which drops the
    // selection as reload() does. A new directory, pattern or read drops the one pending.
    void reloadInBackground();
    bool isReadPending() const { return m_pending != nullptr; }
    // Takes the rows of the pending read now, waiting for them if need be: for whoever
    // needs the list as the disk has it before going on.
    void settle();
    // Takes rows read elsewhere for the present directory and pattern, in one reset; false,
    // changing nothing, when they are for another directory or pattern or a read of the
    // model's own is due or pending (that one is newer).
    bool adopt(const FolderRead &read);
    // The listing the rows are taken from.
    std::shared_ptr<const platform::DirListing> listing() const;
    // The listing's entry shown in row, or -1.
    std::int64_t entryOfRow(int row) const;

    // The pattern a new list starts with.
    static QString firstPattern() { return QStringLiteral("*.*"); }
    QString directory() const { return m_dir; }
    QString pattern() const { return m_patternText; }
    // The bare name of row i, as the name codec gives it (reversible to the bytes).
    QString name(int row) const;
    // The names of rows (each a row of the model) as the listing holds them: for work on
    // many rows that needs no name as text.
    platform::ListedNames listedNames(const std::vector<int> &rows) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    struct PendingRead;
    bool dropPending(); // true when one was pending
    void take(const FolderRead &read);
    // After a reset: reads now, or when the open batch closes.
    void readLater();
    // Brings the listing and the rows up to date; emits nothing, as the reset that made
    // them stale has been announced already.
    void update() const;
    bool matchesIn(const platform::DirListing &listing, const platform::DirListing::Entry &e) const;
    // Filters and sorts the listing afresh.
    void rebuild() const;
    // Derives the rows for a new listing of the same directory from the present ones,
    // placing only what is new; false when the listings differ too much for that.
    bool reorder(const platform::DirListing &fresh) const;

    QString m_dir;
    QString m_patternText = firstPattern();
    files::NamePattern m_pattern{firstPattern()};

    // A cache of what m_dir and the pattern give, filled on demand by const accessors.
    mutable bool m_readDue = false;
    mutable bool m_filterDue = false;
    mutable QString m_listedDir; // the directory m_listing was read from
    // Shared with other lists of the same directory read in the same batch; never changed
    // in place, replaced whole.
    mutable std::shared_ptr<const platform::DirListing> m_listing;
    // Indexes into m_listing's entries, in shown order; shared the same way.
    mutable std::shared_ptr<const std::vector<std::uint32_t>> m_rows;
    std::shared_ptr<PendingRead> m_pending;
};

} // namespace panes
