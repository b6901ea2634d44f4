#pragma once

#include "platform/fs.h"
#include "platform/pattern.h"

#include <QAbstractListModel>

#include <vector>

namespace panes {

// The files of one directory that match a pattern, sorted by name without regard to
// case. Names stay in the listing's one byte buffer; the display text is decoded only
// for the rows a view asks for. Directories are never listed; hidden files are.
class FileListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit FileListModel(QObject *parent = nullptr);

    // Reads dir afresh and filters it by the pattern. Returns false (listing nothing)
    // when the directory cannot be read.
    bool load(const QString &dir);
    // Filters the last listing by a new pattern without reading the directory again.
    void setPattern(const QString &pattern);

    QString directory() const { return m_dir; }
    QString pattern() const { return m_patternText; }
    // The bare name of row i, as the name codec gives it (reversible to the bytes).
    QString name(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    void rebuild();

    QString m_dir;
    QString m_patternText = QStringLiteral("*.*");
    platform::NamePattern m_pattern{QStringLiteral("*.*")};
    platform::DirListing m_listing;
    std::vector<std::uint32_t> m_rows; // indexes into m_listing.entries, in shown order
};

} // namespace panes
