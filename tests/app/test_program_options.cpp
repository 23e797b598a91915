// The program's command line, run as a user runs it: the options that need no window work on a machine
// without a display (over ssh, in a script), where the window system cannot start.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class ProgramOptionsTest : public QObject {
    Q_OBJECT

    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // No display at all, and a platform that needs one: a window system started too early makes the
    // program abort instead of answering.
    Run run(const QStringList& arguments, const QByteArray& input = {}) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), config_.filePath(QStringLiteral("data")));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(Q7300VIEW_EXECUTABLE), arguments);
        if (!program.waitForStarted(10000))
            return {};
        program.write(input);
        program.closeWriteChannel();
        program.waitForFinished(30000);
        const bool normal = program.exitStatus() == QProcess::NormalExit;
        return {normal ? program.exitCode() : -1, QString::fromLocal8Bit(program.readAllStandardOutput()),
                QString::fromLocal8Bit(program.readAllStandardError())};
    }

    QTemporaryDir config_;

private slots:
    void answersWithoutADisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expectedOut");
        QTest::addColumn<QString>("expectedErr");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--set-access-code <name>" << QString();
        QTest::newRow("version") << QStringList{"--version"} << 0 << "Q7300View " << QString();
        QTest::newRow("unknown option")
            << QStringList{"--no-such-option"} << 1 << QString() << "no-such-option";
        QTest::newRow("stray argument") << QStringList{"COM3"} << 1 << QString() << "'COM3'";
        QTest::newRow("unknown code") << QStringList{"--set-access-code", "Nonsense"} << 2 << QString()
                                      << "unknown access code \"Nonsense\"";
    }
    void answersWithoutADisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, expectedOut);
        QFETCH(QString, expectedErr);
        const Run result = run(arguments);
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
        QVERIFY2(result.out.contains(expectedOut), qPrintable(result.out));
        QVERIFY2(result.err.contains(expectedErr), qPrintable(result.err));
    }

    // A code set from a script lands in the settings, never in the clear.
    void setsAnAccessCodeWithoutADisplay() {
        const Run result = run({"--set-access-code", "FactoryEntryCode"}, "5821\n");
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QFile file(QDir(config_.path()).filePath("Q7300View/Q7300View.conf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        QVERIFY2(stored.contains("FactoryEntryCode=\"sha256i:"), stored.constData());
        QVERIFY(!stored.contains("5821"));
    }
};

QTEST_GUILESS_MAIN(ProgramOptionsTest)
#include "test_program_options.moc"
