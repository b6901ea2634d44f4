/*
 * Keeps the name the window shows under a mutex, either set directly or picked from a list by the
 * worker's atomic index.
 */
#include "core/files/copyprogress.h"

#include "core/platform/namecodec.h"

#include <QMutexLocker>

namespace files {

void CopyProgress::setCurrentName(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    m_name = name;
}

void CopyProgress::setNameList(const QList<QString> *names)
{
    QMutexLocker lock(&m_mutex);
    m_names = names;
}

QString CopyProgress::currentName() const
{
    QMutexLocker lock(&m_mutex);
    const qint64 index = currentIndex.load();
    // An index of -1 or one past the list falls back to the name set directly.
    if (m_names && index >= 0 && index < m_names->size())
        return platform::displayName(m_names->at(index));
    return m_name;
}

} // namespace files
