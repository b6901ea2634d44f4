#include "gui/app/application.h"

#include <QtTest>

// The running program and its menu entry name each other: the desktop file name the program
// reports is the entry's file, and the entry's window class is the one the program's windows
// carry (Qt's X11 class is the application name), so docks group its windows under its icon.
class TestDesktopEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void programAndEntryMatch();
};

void TestDesktopEntry::programAndEntryMatch()
{
    app::setUpApplication(*qApp);
    const QString entry = QStringLiteral(TORVI_SOURCE_DIR "/resources/desktop/") +
                          QGuiApplication::desktopFileName() + QStringLiteral(".desktop");
    QFile file(entry);
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(entry));
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QVERIFY(
        lines.contains(QStringLiteral("StartupWMClass=") + QCoreApplication::applicationName()));
    QVERIFY(lines.contains(QStringLiteral("Exec=") + QCoreApplication::applicationName()));
    QVERIFY(lines.contains(QStringLiteral("Icon=") + QCoreApplication::applicationName()));
    QVERIFY(lines.contains(QStringLiteral("Name[ja]=ファイル管理")));
    // A launcher shows a busy cursor until the first window is up: Qt's X11 platform ends
    // the startup notification it reads from DESKTOP_STARTUP_ID when that window is shown.
    QVERIFY(lines.contains(QStringLiteral("StartupNotify=true")));
    // The software-centre metadata is the same component: its id is the entry's name.
    QFile metainfo(QStringLiteral(TORVI_SOURCE_DIR "/resources/desktop/") +
                   QGuiApplication::desktopFileName() + QStringLiteral(".metainfo.xml.in"));
    QVERIFY2(metainfo.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(metainfo.fileName()));
    const QString component = QString::fromUtf8(metainfo.readAll());
    QVERIFY(component.contains(QStringLiteral("<id>") + QGuiApplication::desktopFileName() +
                               QStringLiteral("</id>")));
    QVERIFY(component.contains(QStringLiteral("<launchable type=\"desktop-id\">") +
                               QGuiApplication::desktopFileName() +
                               QStringLiteral(".desktop</launchable>")));
    QCOMPARE(QGuiApplication::desktopFileName(), QGuiApplication::desktopFileName().toLower());
    // No display name of its own: Qt on X11 would append it to every window's title.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
}

QTEST_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
