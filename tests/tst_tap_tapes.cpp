// TAP recordings read as the Kernal reads its tapes: tapes built pulse by pulse from the Kernal's
// format (KernalTape.h) in every version, with the faults real tapes carry, read back through
// the model, the table of formats and the command line.
#include "Cc1541.h"
#include "KernalTape.h"
#include "ProgramRun.h"
#include "TestFiles.h"
#include "disk/ContainerFormats.h"
#include "disk/TapeRecording.h"

#include <QTest>

Q_DECLARE_METATYPE(BlockForm)

namespace {

using Form = KernalTape::Form;

const QByteArray kData = pattern(300, 7);

QByteArray withLoad(int load, const QByteArray& data) {
    return QByteArray(1, char(load & 0xFF)) + char(load >> 8) + data;
}

std::unique_ptr<TapeRecording> opened(const QByteArray& file) {
    auto tape = TapeRecording::fromBytes(file);
    if (!tape)
        qWarning("%s", qPrintable(tape.error()));
    return tape ? std::move(*tape) : nullptr;
}

} // namespace

class TapTapesTest : public QObject {
    Q_OBJECT
    TestTree tree;

private slots:
    void init() { tree.renew(); }
    void cleanup() { tree.reset(); }

    // A program's header and data with each kind of fault a copy can have, and an intact program
    // after it, which is read whatever came before.
    void programsRead_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<Form>("headerForm");
        QTest::addColumn<Form>("dataForm");
        QTest::addColumn<QString>("refusal"); // a part of it; empty when the file reads

        QTest::newRow("version 0") << 0 << Form{} << Form{} << QString();
        QTest::newRow("version 1") << 1 << Form{} << Form{} << QString();
        QTest::newRow("version 2, half waves") << 2 << Form{} << Form{} << QString();
        QTest::newRow("data written once") << 1 << Form{} << Form{.repeat = false} << QString();
        QTest::newRow("header and data once")
            << 0 << Form{.repeat = false} << Form{.repeat = false} << QString();
        QTest::newRow("first copy's check bit fails")
            << 1 << Form{} << Form{.badCheckFirst = 17} << QString();
        QTest::newRow("first copy's checksum wrong")
            << 1 << Form{} << Form{.badSumFirst = true} << QString();
        QTest::newRow("first copy cut short")
            << 1 << Form{} << Form{.cutFirstAfter = 100} << QString();
        QTest::newRow("header's first copy damaged")
            << 1 << Form{.badCheckFirst = 6} << Form{} << QString();
        QTest::newRow("check bits fail in both copies, at other bytes")
            << 1 << Form{} << Form{.badCheckFirst = 3, .badCheckRepeat = 250} << QString();
        QTest::newRow("both copies' check bits fail at one byte")
            << 1 << Form{} << Form{.badCheckFirst = 40, .badCheckRepeat = 40}
            << QString("its data block is not read whole from both copies, at bytes");
        QTest::newRow("both checksums wrong")
            << 1 << Form{} << Form{.badSumFirst = true, .badSumRepeat = true}
            << QString("the first: its checksum is wrong; the repeat: its checksum is wrong");
        QTest::newRow("one copy, damaged")
            << 0 << Form{} << Form{.repeat = false, .badCheckFirst = 0}
            << QString("its data block is not read whole from its one copy, at byte");
        QTest::newRow("header damaged in both copies")
            << 1 << Form{.badSumFirst = true, .badSumRepeat = true} << Form{}
            << QString("its header is not read whole");
    }
    void programsRead() {
        QFETCH(int, version);
        QFETCH(Form, headerForm);
        QFETCH(Form, dataForm);
        QFETCH(QString, refusal);
        KernalTape tape(version);
        tape.program("HELLO", 0x0801, kData, dataForm, 3, headerForm);
        tape.program("SECOND", 0xC000, "second", {}, 3);
        const auto read = opened(tape.file());
        QVERIFY(read);
        QCOMPARE(read->notice(), QString());
        QCOMPARE(read->entries().size(), 2);
        const Container::Entry& hello = read->entries().at(0);
        QCOMPARE(hello.listedName, QString("hello.prg"));
        QCOMPARE(hello.details(), QString("$0801-$092C"));
        QCOMPARE(hello.warning, QString());
        const auto bytes = read->read(hello);
        if (refusal.isEmpty()) {
            QVERIFY2(bytes, qPrintable(bytes ? QString() : bytes.error()));
            QCOMPARE(*bytes, withLoad(0x0801, kData));
            QCOMPARE(hello.blocks, 2);
        } else {
            QVERIFY(!bytes);
            QVERIFY2(bytes.error().startsWith("\"hello.prg\" is damaged on the tape: ") &&
                         bytes.error().contains(refusal),
                     qPrintable(bytes.error()));
            QCOMPARE(hello.refusal, bytes.error());
        }
        const Container::Entry& second = read->entries().at(1);
        QCOMPARE(second.listedName, QString("second.prg"));
        QCOMPARE(*read->read(second), withLoad(0xC000, "second"));
    }

    // Pauses between the blocks and between the files, a relocatable program, and a header whose
    // addresses disagree with its data block.
    void pausesAndAddresses() {
        for (const int version : {0, 1}) {
            KernalTape tape(version);
            tape.block(KernalTape::header(1, 0x0801, 0x0806, "BASIC"), KernalTape::kHeaderLeader);
            tape.pause(400000);
            tape.block("\x0b\x08\x0a", KernalTape::kDataLeader);
            tape.pause(2000000);
            tape.program("AFTER", 0x1000, "xyz");
            const auto read = opened(tape.file());
            QVERIFY(read);
            QCOMPARE(read->entries().size(), 2);
            const Container::Entry& basic = read->entries().at(0);
            QCOMPARE(basic.details(), QString("$0801-$0805, relocatable"));
            QCOMPARE(basic.warning, QString("its header gives 5 bytes, its data block holds 3: "
                                            "those were read"));
            QCOMPARE(*read->read(basic), withLoad(0x0801, "\x0b\x08\x0a"));
            QCOMPARE(*read->read(read->entries().at(1)), withLoad(0x1000, "xyz"));
        }
    }

    // Data files of each length the blocks' edges matter for: the last block cut at the $00 that
    // CLOSE wrote, with what the block before left after it.
    void dataFilesRead() {
        for (const int length : {0, 1, 190, 191, 192, 400, 1000}) {
            const QByteArray text = pattern(length, length).replace('\0', '\x01');
            KernalTape tape(1);
            tape.dataFile("NOTES", text);
            tape.program("PROG", 0x0801, "p");
            const auto read = opened(tape.file());
            QVERIFY(read);
            QCOMPARE(read->notice(), QString());
            QCOMPARE(read->entries().size(), 2);
            const Container::Entry& notes = read->entries().at(0);
            QCOMPARE(notes.listedName, QString("notes.seq"));
            QCOMPARE(notes.details(), QString());
            QCOMPARE(*read->read(notes), text);
            QCOMPARE(notes.size, length);
        }
        // A block neither copy gives is named with its number.
        KernalTape damaged(1);
        damaged.dataFile("NOTES", pattern(500, 1).replace('\0', '\x01'), 2);
        const auto read = opened(damaged.file());
        QVERIFY(read);
        const auto bytes = read->read(read->entries().at(0));
        QVERIFY(!bytes);
        QVERIFY2(bytes.error().contains("its data block 2 is not read whole from both copies"),
                 qPrintable(bytes.error()));
    }

    // A tape that goes on in a turbo loader's pulses after the Kernal's blocks says so once, with
    // where they start; noise at a tape's end is no such part.
    void pulsesAfterTheBlocks() {
        KernalTape tape(1);
        tape.program("LOADER", 0x0801, kData);
        const qsizetype from = TapeRecording::kHeaderBytes + tape.pulses().size();
        tape.turbo(20000);
        const auto read = opened(tape.file());
        QVERIFY(read);
        QCOMPARE(read->entries().size(), 1);
        QCOMPARE(read->notice(), QString("the 20000 pulses from byte %1 of the tape on are no "
                                         "Kernal block, as a turbo loader writes its own: they "
                                         "are not read")
                                     .arg(from));
        QVERIFY(read->read(read->entries().at(0)));

        KernalTape noisy(1);
        noisy.program("LOADER", 0x0801, kData);
        noisy.turbo(500);
        QCOMPARE(opened(noisy.file())->notice(), QString());

        // A data block without its header, where the recording began late.
        KernalTape late(1);
        late.block("orphan", KernalTape::kDataLeader);
        late.program("NEXT", 0x0801, "n");
        const auto lateRead = opened(late.file());
        QCOMPARE(lateRead->entries().size(), 1);
        QCOMPARE(lateRead->notice(),
                 QString("the block at byte %1 of the tape belongs to no "
                         "file's header: it is not read")
                     .arg(TapeRecording::kHeaderBytes + KernalTape::kDataLeader));
    }

    void refusals() {
        KernalTape tape(1);
        tape.program("HELLO", 0x0801, "x");
        QByteArray file = tape.file();
        QVERIFY(opened(file));
        file[12] = 3;
        QCOMPARE(TapeRecording::fromBytes(file).error(),
                 QString("This TAP tape is of version 3; versions 0, 1 and 2 are read"));
        QVERIFY(TapeRecording::fromBytes("C64-TAPE-RAW").error().startsWith("This is no TAP tape"));
        // A recording of no Kernal block lists nothing.
        KernalTape blank(0);
        blank.turbo(100);
        QCOMPARE(opened(blank.file())->entries().size(), 0);
        // Cut short: what is there is read, and the cut is said.
        const QByteArray whole = tape.file();
        const auto cut = opened(whole.left(whole.size() - 10));
        QVERIFY(cut->notice().startsWith("the tape is cut short: its header counts"));
        // Read only.
        const auto read = opened(whole);
        QCOMPARE(read->writeNamed("new.seq", "x").error(), read->writeRefusal());
        QVERIFY(read->writeRefusal().startsWith("A TAP tape is not written"));
    }

    // Through the command line: a BASIC program on a tape lists as the same program on a D64,
    // the tape's listing shows the addresses, its files go onto a disk one by one or all at once,
    // and a write into the tape is refused.
    void throughTheCommandLine() {
        writeFile(tree.at("prog.bas"), "10 print \"hello\"\n20 goto 10\n");
        Run made = textconvert({"--make-basic", tree.at("prog.bas"), "-o", tree.at("prog.prg")});
        QCOMPARE(made.status, 0);
        const QByteArray program = readFile(tree.at("prog.prg"));
        KernalTape tape(1);
        const int start = std::uint8_t(program[0]) | std::uint8_t(program[1]) << 8;
        tape.program("PROG", start, program.mid(2), {}, 1);
        tape.dataFile("NOTES", "HELLO\r");
        tape.turbo(10000);
        writeFile(tree.at("tape.tap"), tape.file());
        CC1541(tree.path(),
               {"-n", "DISK", "-i", "01", "-T", "PRG", "-f", "prog", "-w", "prog.prg", "disk.d64"});

        const Run fromTape = textconvert({"--list-basic", tree.at("tape.tap") + "/prog.prg"});
        const Run fromDisk = textconvert({"--list-basic", tree.at("disk.d64") + "/prog.prg"});
        QCOMPARE(fromTape.status, 0);
        QCOMPARE(fromTape.out, fromDisk.out);
        QCOMPARE(fromTape.out, QByteArray("10 print \"hello\"\n20 goto 10\n"));

        const Run listed = textconvert({"--list", tree.at("tape.tap")});
        QCOMPARE(listed.status, 0);
        const QString last = QString::number(start + program.size() - 3, 16).toUpper();
        QCOMPARE(listed.out, QString("1 prog.prg\t$0801-$%1, relocatable\n1 notes.seq\n")
                                 .arg(last.rightJustified(4, '0'))
                                 .toUtf8());
        QVERIFY2(listed.err.contains("tape.tap: warning: the 10000 pulses from byte"),
                 listed.err.constData());

        const Run copied =
            textconvert({"--copy", tree.at("tape.tap") + "/prog.prg",
                         tree.at("tape.tap") + "/notes.seq", "-d", tree.at("disk.d64")});
        QVERIFY2(copied.status == 0, copied.err.constData());
        QCOMPARE(textconvert({"--copy", tree.at("disk.d64") + "/notes.seq"}).out,
                 QByteArray("HELLO\r"));

        // The whole tape onto a new disk: each file by its name and type, the turbo part said.
        const Run whole = textconvert({"--copy", tree.at("tape.tap"), "-o", tree.at("whole.d64")});
        QVERIFY2(whole.status == 0, whole.err.constData());
        QVERIFY2(whole.err.contains("tape.tap: warning: the 10000 pulses from byte"),
                 whole.err.constData());
        const QByteArray onDisk = textconvert({"--list", "--bare", tree.at("whole.d64")}).out;
        QVERIFY2(onDisk.startsWith("1 prog.prg\n1 notes.seq\n"), onDisk.constData());
        QCOMPARE(textconvert({"--copy", tree.at("whole.d64") + "/prog.prg"}).out, program);
        QCOMPARE(textconvert({"--copy", tree.at("whole.d64") + "/notes.seq"}).out,
                 QByteArray("HELLO\r"));

        // The tape the user's guide lists.
        const Run sample = textconvert({"--list", QFINDTESTDATA("data/tapes/hello.tap")});
        QCOMPARE(sample.out, QByteArray("1 hello.prg\t$0801-$0827, relocatable\n1 notes.seq\n"));

        const Run refused =
            textconvert({"--copy", tree.at("prog.bas"), "-o", tree.at("tape.tap") + "/new.seq"});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains("A TAP tape is not written"), refused.err.constData());
        QCOMPARE(readFile(tree.at("tape.tap")), tape.file());
    }
};

QTEST_GUILESS_MAIN(TapTapesTest)
#include "tst_tap_tapes.moc"
