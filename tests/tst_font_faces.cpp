// The faces the windows draw with. Every family they ask for (the form's own, and the defaults of
// the menus, message boxes and captions) resolves to a face that draws every character of text
// they may show, and only the Commodore label's to the C-64 face. On Windows the faces of the
// fonts folder beside the program stand in where the machine lacks a face; under Wine the checks
// run on a machine with no face of its own, on the Windows platform and its default font engine.
#include "platform/ControlFactory.h"
#include "platform/FontStandIns.h"
#include "render/BundledFonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QSysInfo>
#include <QToolTip>
#include <QtTest>

namespace {

// Whether the character, drawn alone in the font, leaves any ink.
bool drawsInk(const QFont& font, char32_t c) {
    QImage image(96, 96, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(16, 64), QString::fromUcs4(&c, 1));
    painter.end();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 200)
                return true;
    return false;
}

// The characters of text the windows show: printable ASCII and the Latin-1 letters and signs.
QList<char32_t> textCharacters() {
    QList<char32_t> characters;
    for (char32_t c = 0x21; c <= 0x7e; ++c)
        characters.append(c);
    for (char32_t c = 0xa1; c <= 0xff; ++c)
        if (c != 0xad) // the soft hyphen shows nothing
            characters.append(c);
    return characters;
}

QString shown(char32_t c) {
    return QStringLiteral("%1 (U+%2)")
        .arg(QString::fromUcs4(&c, 1))
        .arg(QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
}

} // namespace

class FontFacesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
#ifdef TEXTCONVERT_WINDOWS_FONTS
        // The faces the program finds beside it.
        addFontsFrom(QStringLiteral(TEXTCONVERT_WINDOWS_FONTS));
#endif
        installFontStandIns();
        if (!QFontDatabase::families().contains(QStringLiteral("C-64")))
            QSKIP("the C-64 face is not installed (Debian: fonts-sixtyfour)");
    }

    void facesDrawEveryCharacter_data() {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<bool>("commodore");
        QTest::newRow("the controls' MS Sans Serif") << fontOf("MS Sans Serif", 8.25) << false;
        QTest::newRow("MS Sans Serif in bold") << fontOf("MS Sans Serif", 8.25, true) << false;
        QTest::newRow("the ASCII label's Courier New") << fontOf("Courier New", 14.25) << false;
        QTest::newRow("a pane's Arial") << fontOf("Arial", 10) << false;
        QTest::newRow("Exit's Myriad Roman") << fontOf("Myriad Roman", 12, true) << false;
        QTest::newRow("a frame's Myriad Roman") << fontOf("Myriad Roman", 12, true, true) << false;
        QTest::newRow("the default face") << QApplication::font() << false;
        QTest::newRow("the menu bar's") << QApplication::font("QMenuBar") << false;
        QTest::newRow("the menus'") << QApplication::font("QMenu") << false;
        QTest::newRow("message boxes'") << QApplication::font("QMessageBox") << false;
        QTest::newRow("tool tips'") << QToolTip::font() << false;
        QTest::newRow("the PETASCII label's Commodore 64") << fontOf("Commodore 64", 12) << true;
    }
    void facesDrawEveryCharacter() {
        QFETCH(QFont, font);
        QFETCH(bool, commodore);
        const QString resolved = QFontInfo(font).family();
        if (commodore) {
            QCOMPARE(resolved, QStringLiteral("C-64"));
            return;
        }
        QVERIFY2(resolved != QLatin1String("C-64") &&
                     !resolved.startsWith(QLatin1String("Unifont")),
                 qPrintable(font.family() + QStringLiteral(" resolves to ") + resolved));
        const QFontMetrics metrics(font);
        QStringList missing;
        for (const char32_t c : textCharacters())
            if (!metrics.inFontUcs4(c) || !drawsInk(font, c))
                missing << shown(c);
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("%1 (%2 at %3 px) draws nothing for %4")
                                .arg(font.family(), resolved)
                                .arg(QFontInfo(font).pixelSize())
                                .arg(missing.join(QStringLiteral(", ")))));
    }
};

int main(int argc, char* argv[]) {
    // On Windows the faces are Windows' own, through its platform's font database and engine,
    // as the program's windows draw them; elsewhere the test's offscreen platform reads the
    // system's faces.
    if (QSysInfo::kernelType() == QLatin1String("winnt"))
        qputenv("QT_QPA_PLATFORM", "windows");
    QApplication app(argc, argv);
    FontFacesTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_font_faces.moc"
