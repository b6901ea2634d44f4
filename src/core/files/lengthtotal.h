#pragma once

#include "core/platform/fs.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace files {

// Sums the lengths of named files of one folder away from the window's thread, so that a
// selection of a few hundred thousand files, or one on a share that no longer answers,
// never holds the window. Only the latest request counts: one asked before it is stopped
// and its answer dropped. A thread held by a hung file system is left to it; no more than
// MaxThreads are ever held at once, further requests wait for one of them.
class LengthTotal : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxThreads = 3;

    explicit LengthTotal(QObject *parent = nullptr);
    ~LengthTotal() override;
    LengthTotal(const LengthTotal &) = delete;
    LengthTotal &operator=(const LengthTotal &) = delete;

    // Starts summing names of dir (a name that cannot be read counts nothing) and waits up to
    // wait for the sum. Returns it when it came in time; otherwise ready() brings it later,
    // unless another request has come meanwhile. The names are taken from the listing as
    // they are, so asking costs the calling thread nothing per name.
    std::optional<qint64> request(const QString &dir, platform::ListedNames names,
                                  std::chrono::milliseconds wait);
    // Whether the latest request's sum is still to come.
    bool pending() const;

Q_SIGNALS:
    void ready(qint64 total);

private:
    struct State;
    void deliver(quint64 generation, qint64 total);

    std::shared_ptr<State> m_state;
    quint64 m_delivered = 0;
};

} // namespace files
