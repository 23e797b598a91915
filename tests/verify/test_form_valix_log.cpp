// The verification log viewer on logs of every size: read on a thread of its own while the window goes
// on answering, stoppable, and a damaged or strange file shown without taking the program down.
#include "util/scrambler.h"
#include "verify/form_valix_log.h"
#include "verify/zero_log.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

namespace {

ZeroLogRecord Record(int n) {
    ZeroLogRecord r;
    r.serial = QString::number(73040000 + n);
    r.when = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9));
    r.drift = 0.12;
    r.resultWord = "ZRO DRIFT-SKAN PASS ";
    r.temperature = "21.50 C";
    r.performedBy = "Zoë";
    r.tag = "FT-101";
    r.comments = "line " + QString::number(n);
    return r;
}

// A log of the header and count records, as the program writes it.
QByteArray LogBytes(int count) {
    QByteArray bytes = ScrambleLine(ZeroLogHeaderText()).toLatin1() + "\r\n";
    for (int n = 0; n < count; ++n)
        bytes += ScrambleLine(ZeroLogRecordText(Record(n), true)).toLatin1() + "\r\n";
    return bytes;
}

QString Write(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath("log.txt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

QStringList Shown(const Form_valix_log& viewer) {
    return viewer.findChild<QPlainTextEdit*>("Text_log")->toPlainText().split(u'\n');
}

} // namespace

class FormValixLogTest : public QObject {
    Q_OBJECT
private slots:
    // Megabytes of log: shown a piece at a time with a progress bar, the window's events running between
    // the pieces, every line there at the end.
    void longLogIsShownWhileTheWindowAnswers() {
        QTemporaryDir dir;
        constexpr int kRecords = 60000; // about 7 MB
        const QString path = Write(dir, LogBytes(kRecords));
        QVERIFY(!path.isEmpty());
        Form_valix_log viewer;
        viewer.show();
        QSignalSpy loaded(&viewer, &Form_valix_log::loaded);
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(0);
        viewer.load(path);
        QVERIFY(viewer.loading());
        QVERIFY(viewer.findChild<QProgressBar*>("Progress_read")->isVisible());
        QVERIFY(loaded.wait(60000));
        QVERIFY(ticks > 0);
        const QStringList shown = Shown(viewer);
        QCOMPARE(shown.size(), kRecords + 3); // the header, its two empty lines and the records
        QVERIFY(shown[0].startsWith("Ser.Nb   Date"));
        QVERIFY2(shown.last().startsWith("73099999 March 05 2026"), qPrintable(shown.last()));
        QVERIFY(shown.last().contains("Zoë"));
        QVERIFY(!viewer.findChild<QProgressBar*>("Progress_read")->isVisible());
        QVERIFY(!viewer.findChild<QPushButton*>("Command_stop_reading")->isVisible());
    }

    void stopReadingKeepsWhatIsShown() {
        QTemporaryDir dir;
        const QString path = Write(dir, LogBytes(60000));
        Form_valix_log viewer;
        viewer.show();
        QSignalSpy loaded(&viewer, &Form_valix_log::loaded);
        viewer.load(path);
        // The reading runs at most two pieces ahead of what is shown, so it is far from done here.
        QTRY_VERIFY(Shown(viewer).size() > 1);
        viewer.findChild<QPushButton*>("Command_stop_reading")->click();
        QVERIFY(loaded.wait(10000));
        QVERIFY(!viewer.loading());
        const int shown = static_cast<int>(Shown(viewer).size());
        QVERIFY2(shown > 1 && shown < 60000, qPrintable(QString::number(shown)));
        QVERIFY(viewer.findChild<QLabel*>("Label_read_state")->text().startsWith("Reading stopped"));
    }

    // Closing the window while it reads ends the reading with it.
    void closingWhileReading() {
        QTemporaryDir dir;
        const QString path = Write(dir, LogBytes(60000));
        auto* viewer = new Form_valix_log;
        QPointer<Form_valix_log> alive(viewer);
        viewer->show();
        viewer->load(path);
        QTRY_VERIFY(Shown(*viewer).size() > 1);
        viewer->close();
        QTRY_VERIFY(alive.isNull());
    }

    // A damaged log: megabytes without a line end. Each line shows its first characters, marked cut.
    void damagedLogWithoutLineEnds() {
        QTemporaryDir dir;
        QByteArray junk(3 * 1024 * 1024, '\0');
        QRandomGenerator random(7);
        for (char& c : junk)
            c = static_cast<char>(0x20 + random.bounded(0x5F));
        const QString path = Write(dir, junk);
        Form_valix_log viewer;
        QSignalSpy loaded(&viewer, &Form_valix_log::loaded);
        viewer.load(path);
        QVERIFY(loaded.wait(60000));
        const QStringList shown = Shown(viewer);
        QCOMPARE(shown.size(), 1);
        // A line without tabs fills each of the nine columns; each shows the line's first characters.
        QVERIFY2(shown[0].size() <= 9 * (ZeroLogPieces::kMaxLineChars + 3) && shown[0].endsWith("..."),
                 qPrintable(QString::number(shown[0].size())));
        QCOMPARE(shown[0].left(20), UnscrambleLine(QString::fromLatin1(junk.left(20))));
    }

    void pipeOrMissingLog_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("a pipe") << "fifo"
                                << "could not be read.";
        QTest::newRow("no file") << "none"
                                 << "No Zero Check Log File Found";
    }
    void pipeOrMissingLog() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath("log.txt");
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        Form_valix_log viewer;
        viewer.load(path);
        QVERIFY(!viewer.loading());
        const QString shown = Shown(viewer).join(u'\n');
        QVERIFY2(shown.endsWith(text), qPrintable(shown));
    }
};

QTEST_MAIN(FormValixLogTest)
#include "test_form_valix_log.moc"
