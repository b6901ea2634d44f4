#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <cstddef>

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
    // The same answer for a name given as its bytes (what the name codec encodes it to).
    // An ASCII name is matched on its bytes, without being decoded.
    bool matchesBytes(const char *name, std::size_t length) const;
    bool matchesEverything() const { return m_all; }

private:
    struct Part
    {
        QString folded;
        // Only such a part can match an ASCII name: any other letter left after folding
        // never equals an ASCII one.
        bool ascii = false;
    };
    QList<Part> m_parts;
    bool m_all = false;
};

} // namespace files
