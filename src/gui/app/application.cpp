#include "gui/app/application.h"

#include "core/platform/appinfo.h"
#include "core/platform/termination.h"
#include "gui/app/shell.h"
#include "gui/widgets/look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTextStream>
#include <QTranslator>
#include <QWidget>

namespace app {

namespace {

// How long the end of the program may take once its windows are gone.
constexpr int EndGraceMs = 500;

} // namespace

void setUpApplication(QApplication &application)
{
    application.setApplicationName(QStringLiteral("torvi"));
    // Names the menu entry io.github.torvi.torvi.desktop (the software-centre metadata's id),
    // so that Wayland shells show its icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.torvi.torvi"));
    // No display name: on X11 Qt would add it to every window's title.
    application.setApplicationVersion(QStringLiteral("%1.%2.%3")
                                          .arg(platform::VersionMajor)
                                          .arg(platform::VersionMinor)
                                          .arg(platform::VersionRevision));
    // The whole interface is Japanese, so Qt's own buttons are too ("はい", "いいえ").
    auto *translator = new QTranslator(&application);
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    widgets::installFontSubstitutes();
    const QString notice =
        widgets::missingJapaneseFontNotice(QFontDatabase::families(QFontDatabase::Japanese));
    if (!notice.isEmpty())
        QTextStream(stderr) << notice;
    // As after "終了": every window hidden, no close handling.
    platform::installTerminationHandling([] {
        for (QWidget *w : QApplication::topLevelWidgets())
            w->hide();
    });
}

int run(QApplication &application)
{
    Shell shell;
    shell.startupSequence();
    const int code = application.exec();
    // The windows are gone. Tearing down may wait for a worker that a file system that
    // no longer answers holds (a dialog's file-information thread, a drive's helper): the
    // process does not wait for it longer than this.
    platform::endProcessWithin(EndGraceMs, code);
    return code;
}

} // namespace app
