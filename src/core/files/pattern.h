#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace files {

// A file-name pattern as the file lists take it: "*" matches any run of characters,
// "?" any one character, letters match without regard to case, and several patterns
// may be joined by ";". "*.*" matches every name, also a name without a dot.
class NamePattern
{
public:
    NamePattern() = default;
    explicit NamePattern(const QString &pattern);

    bool matches(QStringView name) const;
    bool matchesEverything() const { return m_all; }

private:
    QList<QString> m_parts; // case-folded
    bool m_all = false;
};

} // namespace files
