// HTML and Markdown as their readers show them: the real disk's documents as HTML in headless
// Chromium (each page's lines are the laid-out page's, the columns after a TAB stand at their
// tab stops, the title is the document's name), and as Markdown through cmark (the rendered
// text is the document's text, in its bold, italic, underline and scripts), with Markdown's
// edge cases in built documents.
#include "ProgramProcess.h"
#include "TestFiles.h"
#include "document/DocumentKind.h"
#include "document/DocumentOutput.h"
#include "document/DocumentReading.h"
#include "document/PageLayout.h"
#include "io/DocumentFiles.h"
#include "io/DocumentFonts.h"
#include "io/DocumentImport.h"
#include "io/FileLayer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <unistd.h>

#include <map>

namespace {

// Each name is used three ways: as the entry inside the disk image, as the stem of the output file
// and, without its last extension, as the expected page title. "TopSym.MP3.usr" should thus be
// titled "TopSym.MP3".
const QStringList kRealDocuments = {
    "README.TXT.usr",    "ass.SD2RTC.src.usr", "config.SDRTC.de.usr", "config.SDRTC.en.usr",
    "src.geoSD2RTC.usr", "src.geoRTC2SD.usr",  "inc.SD2RTC.usr",      "TopSym.usr",
    "TopSym.MP3.usr",    "TopSym.SYS.usr"};

// Callers check finished before status, since an exit code says nothing about a tool that timed
// out, crashed or did not start.
struct ToolRun {
    bool finished = false;
    int status = -1;
    QByteArray out, err;
};

// Runs an outside tool (cmark, chromium), waiting at most a minute for it.
ToolRun runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    ToolRun run;
    // False on a timeout, on a program that could not start and on a crash; a tool that ends by
    // itself with an error code still counts as finished.
    run.finished = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    if (!run.finished) {
        // The second wait lets the killed process end before its output is read and the QProcess
        // is destroyed.
        process.kill();
        process.waitForFinished();
    }
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The document a place holds, read as the command reads it.
Document documentAt(FileLayer& files, const Location& where) {
    // 16 << 20 is 16777216. If nothing can be read, the caller gets a Document without pages
    // instead of an error.
    const auto start = readDocumentStart(files, where, 16 << 20);
    if (!start)
        return {};
    const auto read =
        readDocumentAs(documentKindOf(start->bytes), start->bytes, nullptr, placeIsProgram(where));
    return read ? read->document : Document();
}

// Each character Chromium shows, as a script in the page measures it: its page, its left edge
// and its top and bottom from the page's corner, in CSS pixels.
struct Shown {
    // Counts from 0 in the order of the '.page' elements, so it indexes the layout's pages
    // directly.
    int page;
    double left, top, bottom;
    QChar c;
};

// Each row reads "page left top bottom code", so "0 72.00 96.50 108.25 65" is an A on the first
// page. The character travels as its UTF-16 number, so that '<' or '&' need no unescaping when the
// rows are cut out of the dumped page. Positions are relative to the page's corner, which makes
// them independent of how the pages are stacked. White space is skipped, and the reader of the
// rows has to leave out blanks too.
const char* const kMeasure = R"(<script>
(function () {
  const rows = [];
  const range = document.createRange();
  document.querySelectorAll('.page').forEach(function (page, p) {
    const corner = page.getBoundingClientRect();
    const walker = document.createTreeWalker(page, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      for (let i = 0; i < node.data.length; ++i) {
        if (/\s/.test(node.data[i])) continue;
        range.setStart(node, i);
        range.setEnd(node, i + 1);
        const r = range.getBoundingClientRect();
        rows.push([p, (r.left - corner.left).toFixed(2), (r.top - corner.top).toFixed(2),
                   (r.bottom - corner.top).toFixed(2), node.data.charCodeAt(i)].join(' '));
      }
    }
  });
  const out = document.createElement('pre');
  out.id = 'measured';
  out.textContent = rows.join('\n');
  document.body.appendChild(out);
})();
</script>
)";

// A paragraph as a Markdown reader renders it, or a rule: its text, and each character's style
// (bold, italic, underline, superscript, subscript).
struct Rendered {
    QString text;
    // Runs parallel to text, one entry for each QChar; a rule leaves both empty.
    QList<std::uint8_t> styles;
    bool rule = false;
    bool operator==(const Rendered&) const = default;
};
// Bits outside this mask are dropped before comparing, because the rendered side has no way to
// produce them.
constexpr std::uint8_t kShownStyles = kBold | kItalic | kUnderline | kSuperscript | kSubscript;

// Both expectedOf and renderedByCmark pass their styles through here, so a change applies to both
// sides of the comparison. A bold " b " becomes 0, kBold, 0.
char16_t shownStyle(std::uint8_t style, QChar c) {
    // Blanks stand outside the marks that hug the words: their style is not compared.
    return c == ' ' || c == '\t' ? 0 : style & kShownStyles;
}

// Used for failure messages. Styles are printed in hexadecimal, one number for each character, and
// a value of 16 or more takes two digits.
QString describe(const QList<Rendered>& blocks) {
    QStringList lines;
    for (const Rendered& block : blocks) {
        QString styles;
        for (std::uint8_t style : block.styles)
            styles += QString::number(style, 16);
        lines << (block.rule ? QString("---") : "\"" + block.text + "\" " + styles);
    }
    return lines.join('\n');
}

// The document's paragraphs as the Markdown should render: those that show something.
QList<Rendered> expectedOf(const Document& document) {
    QList<Rendered> blocks;
    for (std::size_t p = 0; p < document.pages.size(); ++p) {
        // The rule stands between pages: three pages give two rules, one page gives none.
        if (p > 0)
            blocks.push_back({{}, {}, true});
        for (const Paragraph& paragraph : document.pages[p].paragraphs) {
            if (paragraph.formatLine)
                continue;
            Rendered block;
            // A paragraph that is empty or holds nothing but blanks and TABs is dropped, as it
            // leaves no paragraph in the rendered Markdown. A picture alone is enough to keep it,
            // with empty text if its runs have none; this matches the cmark side, where an image
            // opens a paragraph but its alternative text is not collected.
            bool shows = false;
            for (const Run& run : paragraph.runs) {
                shows = shows || run.picture >= 0;
                for (QChar c : run.text) {
                    block.text += c;
                    block.styles << std::uint8_t(shownStyle(run.style, c));
                    shows = shows || (c != ' ' && c != '\t');
                }
            }
            if (shows)
                blocks.push_back(block);
        }
    }
    return blocks;
}

// What cmark renders of Markdown, or why it is no paragraph and rule alone.
QList<Rendered> renderedByCmark(const QString& cmark, const QString& markdown, QString& fault) {
    // cmark's XML names each block and inline by its kind, so an unwanted heading, list or code
    // block shows up as an element name and not as lookalike text.
    const ToolRun run = runTool(cmark, {"-t", "xml", markdown});
    if (!run.finished || run.status != 0) {
        fault = "cmark failed: " + QString::fromUtf8(run.err);
        return {};
    }
    QList<Rendered> blocks;
    QXmlStreamReader xml(run.out);
    // A stack whose top is the union of all styles open at this point. Italic inside bold gives
    // {0, kBold, kBold | kItalic}, and closing the italic brings back kBold. The 0 at the bottom
    // must stay, since back() is read for each character.
    std::vector<std::uint8_t> styles{0};
    // A depth and not a flag, because the alternative text of an image may itself contain an
    // image.
    int inImage = 0;
    // The raw tags the check accepts. Bold and italic can arrive this way or as cmark's own strong
    // and emph elements, and both end up as the same style bits.
    const std::map<QString, std::uint8_t> tags = {{"b", kBold},
                                                  {"i", kItalic},
                                                  {"u", kUnderline},
                                                  {"sup", kSuperscript},
                                                  {"sub", kSubscript}};
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        const QString name = xml.name().toString();
        if (token == QXmlStreamReader::StartElement) {
            // These two carry no meaning of their own; the text inside them arrives later as
            // Characters. Element kinds not handled in this chain, line breaks and links among
            // them, end the reading with a fault.
            if (name == "document" || name == "text")
                continue;
            if (name == "paragraph") {
                blocks.push_back({});
                // Starting afresh keeps a tag left open in one paragraph from styling the next.
                styles = {0};
            } else if (name == "thematic_break") {
                blocks.push_back({{}, {}, true});
            } else if (name == "strong" || name == "emph") {
                styles.push_back(styles.back() | (name == "strong" ? kBold : kItalic));
            } else if (name == "image") {
                ++inImage;
            } else if (name == "html_inline") {
                // Reads on past the closing html_inline, so the tag's own text does not reach the
                // Characters branch and no end element follows for it.
                const QString tag = xml.readElementText();
                // Accepts a bare lower-case tag such as "<sup>" or "</b>", capturing the slash and
                // the name. Anything with attributes, or "<br />", does not match and is a fault.
                static const QRegularExpression shape("^<(/?)([a-z]+)>$");
                const auto match = shape.match(tag);
                const auto known = tags.find(match.captured(2));
                if (!match.hasMatch() || known == tags.end()) {
                    fault = "raw HTML " + tag;
                    return {};
                }
                // A closing tag takes off the newest style, which relies on tags closing in the
                // reverse order of their opening. The size check protects the 0 at the bottom.
                if (match.captured(1).isEmpty())
                    styles.push_back(styles.back() | known->second);
                else if (styles.size() > 1)
                    styles.pop_back();
            } else {
                fault = "a " + name + " in the rendered Markdown";
                return {};
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (name == "strong" || name == "emph")
                styles.pop_back();
            else if (name == "image")
                --inImage;
        } else if (token == QXmlStreamReader::Characters && !xml.isWhitespace() && !inImage) {
            // Guards back() below, which needs a block to add to.
            if (blocks.isEmpty()) {
                fault = "text outside a paragraph";
                return {};
            }
            for (QChar c : xml.text()) {
                blocks.back().text += c;
                blocks.back().styles << std::uint8_t(shownStyle(styles.back(), c));
            }
        } else if (token == QXmlStreamReader::Characters && xml.isWhitespace() && !inImage &&
                   !blocks.isEmpty() && !blocks.back().rule && xml.text().contains('\n') == false) {
            // A blank between two styled words can be a text node of its own and has to be kept.
            // The white space cmark puts between elements to indent its XML contains a line break,
            // and that is how the two are told apart. The style is 0, as shownStyle gives for
            // blanks.
            for (QChar c : xml.text()) {
                blocks.back().text += c;
                blocks.back().styles << 0;
            }
        }
    }
    // A parse error also ends the loop, so cut-off XML would otherwise pass for a short document.
    if (xml.hasError())
        fault = "cmark's XML: " + xml.errorString();
    return blocks;
}

} // namespace

// The tests on the real disk run the textconvert program and compare its file with what the same
// document gives when read in this process. The edge cases build a Document and call markdownOf
// directly. All of them write into m_tree, which is removed with the object.
class HtmlMarkdownTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_tree;
    // A copy of the test disk, so the tests do not work on the source data.
    QString m_disk;
    // Given both to the program and to findFonts; with different fonts the two layouts could not
    // be compared.
    QString m_fonts;

    // The HTML page Chromium loaded, with what it measured.
    struct Browsed {
        QString title;
        std::vector<Shown> shown;
    };
    // Loads a copy of the page that has the measuring script added, and takes title and rows from
    // the DOM that Chromium prints. A failure is recorded with qFail, which does not leave the
    // calling test; the empty title returned then stops it at its first comparison.
    Browsed browse(const QString& chromium, const QString& html) {
        QString page = QString::fromUtf8(readFile(html));
        // At the end of the body the page elements already exist when the script runs. The HTML
        // file under test is left as it was.
        page.replace("</body>", QString::fromLatin1(kMeasure) + "</body>");
        const QString measured = html + ".measured.html";
        writeFile(measured, page.toUtf8());
        // A fresh profile for each page keeps settings and running instances of the user's own
        // browser out of the measurement. It must outlive runTool.
        QTemporaryDir profile;
        QStringList arguments = {"--headless",
                                 "--disable-gpu",
                                 "--no-first-run",
                                 "--disable-background-networking",
                                 "--disable-component-update",
                                 "--disable-sync",
                                 "--user-data-dir=" + profile.path(),
                                 "--dump-dom",
                                 QUrl::fromLocalFile(measured).toString()};
#ifndef Q_OS_WIN
        // Chromium's sandbox refuses to run as root; Windows has no root to ask about.
        if (geteuid() == 0)
            arguments.insert(1, "--no-sandbox");
#endif
        const ToolRun run = runTool(chromium, arguments);
        Browsed browsed;
        if (!run.finished || run.status != 0) {
            QTest::qFail(
                qPrintable("chromium failed on " + html + ": " + QString::fromUtf8(run.err)),
                __FILE__, __LINE__);
            return browsed;
        }
        const QString dom = QString::fromUtf8(run.out);
        static const QRegularExpression title("<title>(.*)</title>");
        browsed.title = title.match(dom).captured(1);
        const qsizetype from = dom.indexOf("<pre id=\"measured\">");
        const qsizetype to = dom.indexOf("</pre>", from);
        // Without the measured block the list stays empty, which the caller checks for.
        if (from < 0 || to < 0)
            return browsed;
        // 19 is the length of <pre id="measured">.
        const QString rows = dom.mid(from + 19, to - from - 19);
        for (const QString& row : rows.split('\n', Qt::SkipEmptyParts)) {
            const QStringList v = row.split(' ');
            browsed.shown.push_back({v[0].toInt(), v[1].toDouble(), v[2].toDouble(),
                                     v[3].toDouble(), QChar(char16_t(v[4].toInt()))});
        }
        return browsed;
    }

private slots:
    // Qt Test runs this before the tests and skips them all if it fails, so they can rely on the
    // paths being set.
    void initTestCase() {
        QVERIFY(m_tree.isValid());
        m_disk = m_tree.filePath("geos.d64");
        QVERIFY(QFile::copy(QFINDTESTDATA("data/geos-disk.d64"), m_disk));
        m_fonts = QFINDTESTDATA("data/fonts");
    }

    // Each page's lines in the browser are the laid-out page's lines, each character on the
    // line the layout put it on; what follows a TAB starts at its tab stop, and every line at
    // its margin, indent or alignment.
    void htmlShowsThePagesLinesInChromium() {
        const QString chromium = QStandardPaths::findExecutable("chromium");
        if (chromium.isEmpty())
            QSKIP("chromium is not installed");
        FileLayer& files = FileLayer::system();
        for (const QString& name : kRealDocuments) {
            const QString html = m_tree.filePath(name + ".html");
            const ProgramRun made = textconvert({"--document", "--format", "html", "--fonts",
                                                 m_fonts, m_disk + "/" + name, "-o", html});
            QVERIFY2(made.status == 0, made.err.constData());
            const Location where = Location::inImage(m_disk, name);
            // The expected lines come from a second reading and layout in this process, not from
            // the HTML file.
            const Document document = documentAt(files, where);
            QVERIFY2(!document.pages.empty(), qPrintable(name));
            const FoundFonts fonts = findFonts(files, where, m_fonts, fontIdsOf(document));
            // The map below uses the addresses of these lines as keys, so the layout must stay
            // unchanged until the page loop is done.
            const layout::DocumentLayout pages = layout::layOut(document, fonts.book);

            const Browsed browsed = browse(chromium, html);
            QCOMPARE(browsed.title, name.left(name.lastIndexOf('.')));
            QVERIFY2(!browsed.shown.empty(), qPrintable(name));
            // Each character goes to the line whose band holds its middle.
            std::map<std::pair<int, const layout::Line*>, std::vector<const Shown*>> onLine;
            for (const Shown& shown : browsed.shown) {
                // Checked before the number is used as an index: a browser page beyond the
                // layout's last one is a failure.
                QVERIFY(shown.page < int(pages.pages.size()));
                const layout::Page& page = pages.pages[std::size_t(shown.page)];
                // The box the browser reports may be taller than the line or begin above it, so
                // its edges are no guide. A character from 96.5 to 108.5 has its middle at 102.5
                // and belongs to a line at 96 with height 13. The band excludes its lower edge, so
                // a middle exactly between two touching lines goes to the lower one.
                const double middle = (shown.top + shown.bottom) / 2;
                const layout::Line* found = nullptr;
                for (const auto* part : {&page.header, &page.body, &page.footer})
                    for (const layout::Line& line : *part)
                        if (!line.runs.empty() && middle >= line.top &&
                            middle < line.top + line.height)
                            found = &line;
                QVERIFY2(found, qPrintable(QString("%1 page %2: \"%3\" at %4 is on no line")
                                               .arg(name)
                                               .arg(shown.page + 1)
                                               .arg(shown.c)
                                               .arg(shown.top)));
                onLine[{shown.page, found}].push_back(&shown);
            }
            // Counts the lines that had characters to compare, so a document cannot pass with
            // nothing checked.
            int lines = 0;
            for (int p = 0; p < int(pages.pages.size()); ++p) {
                const layout::Page& page = pages.pages[std::size_t(p)];
                for (const auto* part : {&page.header, &page.body, &page.footer})
                    for (const layout::Line& line : *part) {
                        // The line's characters that are drawn, with where the layout put them.
                        QString expected;
                        std::vector<std::pair<int, bool>> places; // x, and whether after a TAB
                        for (const layout::GlyphRun& run : line.runs) {
                            // Marks the first character of a run that is not a blank. If the run
                            // follows a TAB, that character's position is compared with the
                            // layout's.
                            bool first = true;
                            for (qsizetype i = 0; i < run.text.size(); ++i) {
                                // The script does not measure white space, so blanks are left out
                                // here to keep both strings alike.
                                if (run.text[i] == ' ')
                                    continue;
                                expected += run.text[i];
                                // The offset counts from the run's start: x 72 and offset 14 put
                                // the character at 86.
                                places.push_back(
                                    {run.x + run.offsets[std::size_t(i)], first && run.afterTab});
                                first = false;
                            }
                        }
                        // A line on which the browser showed nothing gets an empty list here, so
                        // missing text fails the comparison while a line of blanks passes.
                        std::vector<const Shown*> seen = onLine[{p, &line}];
                        // Rows arrive in the order of the page's nodes, which need not be left to
                        // right. Stable sorting keeps that order for characters with the same left
                        // edge.
                        std::stable_sort(seen.begin(), seen.end(),
                                         [](auto a, auto b) { return a->left < b->left; });
                        QString actual;
                        for (const Shown* shown : seen)
                            actual += shown->c;
                        const QString where =
                            QString("%1 page %2 line at %3").arg(name).arg(p + 1).arg(line.top);
                        // Equal strings also mean that seen and places have the same length, which
                        // the indexing of seen below depends on.
                        QVERIFY2(actual == expected, qPrintable(where + ": \"" + actual +
                                                                "\", not \"" + expected + "\""));
                        if (expected.isEmpty())
                            continue;
                        ++lines;
                        for (std::size_t i = 0; i < places.size(); ++i) {
                            // Positions are compared for the line's first character and the first
                            // one after a TAB; in "A", TAB, "B" that is both letters. The
                            // characters between are checked by line and order alone.
                            if (i > 0 && !places[i].second)
                                continue;
                            // One pixel of tolerance: with the layout at 72, 72.6 passes and 73.2
                            // fails.
                            QVERIFY2(std::abs(seen[i]->left - places[i].first) <= 1.0,
                                     qPrintable(QString("%1: \"%2\" at %3, not at %4")
                                                    .arg(where)
                                                    .arg(expected[qsizetype(i)])
                                                    .arg(seen[i]->left)
                                                    .arg(places[i].first)));
                        }
                    }
            }
            QVERIFY(lines > 0);
        }
    }

    // The real disk's documents as Markdown, rendered by cmark: their text and styles, page by
    // page, with no code block, heading, list or stray backslash.
    void markdownRendersAsTheDocumentsText() {
        const QString cmark = QStandardPaths::findExecutable("cmark");
        if (cmark.isEmpty())
            QSKIP("cmark is not installed");
        FileLayer& files = FileLayer::system();
        for (const QString& name : kRealDocuments) {
            const QString markdown = m_tree.filePath(name + ".md");
            const ProgramRun made = textconvert(
                {"--document", "--format", "markdown", m_disk + "/" + name, "-o", markdown});
            QVERIFY2(made.status == 0, made.err.constData());
            const Document document = documentAt(files, Location::inImage(m_disk, name));
            QString fault;
            const QList<Rendered> rendered = renderedByCmark(cmark, markdown, fault);
            // Checked before the comparison, because after a fault the list is empty or incomplete
            // and the difference would hide the cause.
            QVERIFY2(fault.isEmpty(), qPrintable(name + ": " + fault));
            const QList<Rendered> expected = expectedOf(document);
            // Each side is cut to 2000 characters to keep the message readable.
            QVERIFY2(rendered == expected, qPrintable(name + ":\n" + describe(rendered).left(2000) +
                                                      "\nnot\n" + describe(expected).left(2000)));
        }
    }

    // Text that Markdown would read as markup, a row each, in one paragraph or in runs of
    // styles.
    void markdownEdgeCases_data() {
        QTest::addColumn<QList<Run>>("runs");
        const auto plain = [](const char* text) { return QList<Run>{Run{text}}; };
        // A TAB or four blanks at the start of a paragraph would make an indented code block,
        // which renderedByCmark reports as a fault.
        QTest::newRow("a TAB first") << plain("\tLDA #$00\t; clear");
        // Markdown readers strip blanks at both ends of a paragraph, yet the expected text keeps
        // all of them, so they have to be written in a form that survives.
        QTest::newRow("blanks first and last") << plain("    indented  ");
        QTest::newRow("a list's number") << plain("1. first");
        QTest::newRow("a list's number in brackets") << plain("12) twelfth");
        QTest::newRow("a heading's sign") << plain("# not a heading");
        QTest::newRow("a bullet") << plain("- dash");
        QTest::newRow("a plus") << plain("+ plus");
        QTest::newRow("a quote") << plain("> quoted");
        QTest::newRow("a fence") << plain("~~~ tildes");
        QTest::newRow("a rule") << plain("***");
        QTest::newRow("an underscore rule") << plain("___");
        QTest::newRow("an underline of equals") << plain("===");
        QTest::newRow("underscores in a name") << plain("G3_SymMacExt __init__ _x_");
        QTest::newRow("stars") << plain("a*b*c **d**");
        QTest::newRow("code") << plain("`code` ``two``");
        QTest::newRow("raw HTML and an entity") << plain("<b>bold</b> &amp; &copy; &#65;");
        QTest::newRow("a link") << plain("[text](http://example.com) <http://x.org>");
        QTest::newRow("a backslash last") << plain("ends in \\");
        QTest::newRow("two blanks last") << plain("hard  ");
        QTest::newRow("a table row") << plain("| a | b |");
        QTest::newRow("an image") << plain("![alt](x.png)");
        QTest::newRow("letters beyond ASCII") << plain("Größe für Ärger");
        QTest::newRow("bold in a word") << QList<Run>{Run{"fo"}, Run{"o", kBold}, Run{"bar"}};
        // Marks of neighbouring runs touch here: the stars closing one run and opening the next
        // would be read as a single longer row of stars.
        QTest::newRow("bold and italic side by side")
            << QList<Run>{Run{"bold", kBold}, Run{"italic", kItalic}, Run{"both", kBold | kItalic}};
        // Stars after a sign and before a letter cannot close emphasis in CommonMark, so
        // "**(x)**y" would show its stars. The next row is the mirror case, where stars after a
        // letter and before a sign cannot open it.
        QTest::newRow("bold ending in a sign, then a letter")
            << QList<Run>{Run{"(x)", kBold}, Run{"y"}};
        QTest::newRow("italic starting with a sign after a letter")
            << QList<Run>{Run{"a"}, Run{"_b", kItalic}};
        // "** b **" is not emphasis, since opening stars may not be followed by a blank. The
        // expected styles leave both blanks at 0, so the marks may stand around the b alone.
        QTest::newRow("bold with blanks around")
            << QList<Run>{Run{"a"}, Run{" b ", kBold}, Run{"c"}};
        // Markdown has no mark for underline, so the check finds it through the raw u tag; the TAB
        // itself is compared without style.
        QTest::newRow("underlined TAB") << QList<Run>{Run{"A\tB", kUnderline | kItalic}};
        QTest::newRow("scripts") << QList<Run>{Run{"x"}, Run{"2", kSuperscript},
                                               Run{"i", kSubscript}, Run{"*", kBold}};
        QTest::newRow("a TAB first, bold") << QList<Run>{Run{"\t"}, Run{"#1", kBold}, Run{" done"}};
    }
    void markdownEdgeCases() {
        QFETCH(QList<Run>, runs);
        const QString cmark = QStandardPaths::findExecutable("cmark");
        if (cmark.isEmpty())
            QSKIP("cmark is not installed");
        Document document;
        Paragraph paragraph;
        paragraph.runs.assign(runs.begin(), runs.end());
        // The text after the tested paragraph shows whether that paragraph stays separate or draws
        // in what follows.
        Paragraph second;
        second.runs = {Run{"after"}};
        // Should render as four blocks: the tested paragraph, "after", a rule and "after". The
        // rule also has to stay clear of the text above it, because "---" directly under a line
        // turns that line into a heading.
        document.pages = {Page{{paragraph, second}}, Page{{second}}};
        const QString markdown = m_tree.filePath("edge.md");
        // Each row overwrites the same file, which cmark then reads.
        QVERIFY(writeFile(markdown, markdownOf(document).bytes));
        QString fault;
        const QList<Rendered> rendered = renderedByCmark(cmark, markdown, fault);
        QVERIFY2(fault.isEmpty(), qPrintable(fault + "\n" + readFile(markdown)));
        QVERIFY2(rendered == expectedOf(document),
                 qPrintable(QString::fromUtf8(readFile(markdown)) + "\nrenders as\n" +
                            describe(rendered) + "\nnot\n" + describe(expectedOf(document))));
    }
};

// Runs with a QCoreApplication, so the tests need no display. The moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(HtmlMarkdownTest)
#include "tst_html_markdown.moc"
