#include "gui/mainwindow/mainwindow.h"
#include "gui/widgets/look.h"
#include "support/fakedrives.h"

#include <QToolButton>
#include <QtTest>

// The six button pictures and the window icon come with a drawing at twice the size that a
// screen at a scale of 2 shows, drawn anew rather than enlarged.
class TestPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sharpAtTwiceTheScale_data();
    void sharpAtTwiceTheScale();
};

void TestPictures::sharpAtTwiceTheScale_data()
{
    QTest::addColumn<QString>("control"); // empty: the window icon
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("slopes"); // has slanted edges that the finer pixels draw finer
    struct Row
    {
        const char *control;
        const char *picture;
        bool slopes;
    };
    const Row rows[] = {
        {"", "torvi", false},
        {"desktop1", "desktop", true},
        {"desktop2", "desktop", true},
        {"dcopy", "dircopy-right", true},
        {"Command4", "filecopy-right", true},
        {"Command5", "filecopy-left", true},
        {"dcopy2", "dircopy-left", true},
    };
    for (const Row &r : rows) {
        QTest::newRow(*r.control ? r.control : "window icon")
            << QString::fromLatin1(r.control) << QString::fromLatin1(r.picture) << r.slopes;
    }
}

void TestPictures::sharpAtTwiceTheScale()
{
    QFETCH(QString, control);
    QFETCH(QString, picture);
    QFETCH(bool, slopes);
    testsupport::FakeDrives drives;
    drives.add(QStringLiteral("/"), QStringLiteral("vda"), 1000, 500);
    mainwindow::MainWindow form;
    QIcon icon = form.windowIcon();
    if (!control.isEmpty()) {
        auto *button = form.findChild<QToolButton *>(control);
        QVERIFY(button);
        icon = button->icon();
    }
    const QString once = QStringLiteral(":/icons/%1.xpm").arg(picture);
    const QString twice = QStringLiteral(":/icons/%1@2x.xpm").arg(picture);
    const QImage small = QImage(once).convertToFormat(QImage::Format_ARGB32);
    const QImage large = QImage(twice).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(small.size(), QSize(32, 32));
    QCOMPARE(large.size(), QSize(64, 64));
    // Sharp: the same colours as the small picture, none blended between them.
    const auto colours = [](const QImage &image) {
        QSet<QRgb> set;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                set.insert(image.pixel(x, y));
        }
        return set;
    };
    QCOMPARE(colours(large), colours(small));
    // Slopes drawn anew at the finer pixels, not the small picture with every pixel doubled.
    const QImage doubled = small.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QCOMPARE(large != doubled, slopes);

    QCOMPARE(icon.pixmap(QSize(32, 32), 1.0).toImage().convertToFormat(QImage::Format_ARGB32),
             small);
    const QPixmap shown = icon.pixmap(QSize(32, 32), 2.0);
    QCOMPARE(shown.size(), QSize(64, 64));
    QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32), large);
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
