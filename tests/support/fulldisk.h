#pragma once

#include <QString>

namespace testsupport {

// A real full disk: a tiny tmpfs mounted on an empty directory, in a mount namespace of this
// process's own (so nothing outside the test sees it), and filled to its last byte by fill().
// Unmounted when it goes. Where the machine refuses a namespace or a mount, mounted() is
// false and whyNot() says why, for the test to skip with.
class FullDisk
{
public:
    explicit FullDisk(const QString &directory);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool mounted() const { return m_whyNot.isEmpty(); }
    QString whyNot() const { return m_whyNot; }
    // Takes every free block with a file of its own ("filler" in the directory).
    void fill();

private:
    QString m_directory;
    QString m_whyNot;
};

} // namespace testsupport
