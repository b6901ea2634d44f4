#pragma once

#include "core/platform/namecodec.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

// A desktop of a test's own, needing no display: the XDG folders point into root, the
// system's MIME database is linked in (and nothing else of the system's), and one
// handler program records the arguments it is started with. Set it up before anything
// asks the MIME database, which reads its folders once.
class DesktopHandlerFixture
{
public:
    // The handler's Exec line puts this argument before the file.
    static QByteArray marker() { return QByteArrayLiteral("--from-torvi"); }

    bool setUp(const QString &root)
    {
        m_root = root;
        QDir dir(root);
        if (!dir.mkpath(QStringLiteral("data/applications")) ||
            !dir.mkpath(QStringLiteral("config")) || !dir.mkpath(QStringLiteral("system")) ||
            !dir.mkpath(QStringLiteral("systemconfig")))
            return false;
        if (!QFile::link(QStringLiteral("/usr/share/mime"), root + QStringLiteral("/system/mime")))
            return false;
        // Arguments NUL-terminated, written whole under another name and then moved, so a
        // reader never sees half of them.
        const QByteArray script =
            "#!/bin/sh\n"
            "out='" +
            root.toUtf8() +
            "/received'\n"
            "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.part\"\n"
            "mv \"$out.part\" \"$out\"\n";
        if (!write(QStringLiteral("handler"), script) ||
            ::chmod(QFile::encodeName(root + QStringLiteral("/handler")).constData(), 0755) != 0)
            return false;
        const QByteArray entry =
            "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + root.toUtf8() +
            "/handler " + marker() + " %f\n";
        if (!write(QStringLiteral("data/applications/torvi-recorder.desktop"), entry))
            return false;
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root + QStringLiteral("/system")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root + QStringLiteral("/systemconfig")));
        // The plain freedesktop way of finding defaults, whatever desktop runs the tests.
        qputenv("XDG_CURRENT_DESKTOP", "X-Generic");
        for (const char *name : {"KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                                 "MATE_DESKTOP_SESSION_ID", "DESKTOP_SESSION"})
            qunsetenv(name);
        return associate({});
    }

    // Makes the handler the default program of exactly these MIME types.
    bool associate(const QStringList &mimeTypes)
    {
        QByteArray list = "[Default Applications]\n";
        for (const QString &type : mimeTypes)
            list += type.toUtf8() + "=torvi-recorder.desktop\n";
        return write(QStringLiteral("config/mimeapps.list"), list);
    }

    QString receivedPath() const { return m_root + QStringLiteral("/received"); }
    void clearReceived() const { QFile::remove(receivedPath()); }
    bool hasReceived() const { return QFile::exists(receivedPath()); }
    // The arguments the handler got, as raw bytes.
    QList<QByteArray> received() const
    {
        QFile f(receivedPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> args = f.readAll().split('\0');
        args.removeLast(); // after the last terminator
        return args;
    }

private:
    bool write(const QString &relative, const QByteArray &content) const
    {
        QFile f(m_root + QLatin1Char('/') + relative);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               f.write(content) == content.size();
    }

    QString m_root;
};
