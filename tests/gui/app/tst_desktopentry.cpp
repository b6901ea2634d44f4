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
    // No display name of its own: Qt on X11 would append it to every window's title.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
}

QTEST_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
