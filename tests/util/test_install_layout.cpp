// Where the program finds its templates and its LibreOffice module: beside itself in a build, in the
// installed tree's share and lib folders once installed.
#include "util/install_layout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class InstallLayoutTest : public QObject {
    Q_OBJECT

    static bool Touch(const QString& path) {
        // Missing parent folders are made first, because opening a file for writing does not
        // create them. The result tells the caller whether the file was made.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly);
    }

private slots:
    void templateFolder_data() {
        QTest::addColumn<QStringList>("files"); // relative to the tree's root
        QTest::addColumn<QString>("expected");  // relative to the tree's root
        // Both places hold the template in this row, so it fixes the order: the executable's
        // folder wins.
        QTest::newRow("a build: beside the executable")
            << QStringList{"bin/zero_check_certificate_template.xls",
                           "share/q7300view/templates/zero_check_certificate_template.xls"}
            << "bin";
        QTest::newRow("installed")
            << QStringList{"share/q7300view/templates/zero_check_certificate_template.xls",
                           "share/q7300view/templates/valix_certificate_template.xls"}
            << "share/q7300view/templates";
        // The zero check template is gone, yet the share folder is still chosen, so one template
        // is enough to recognise it.
        QTest::newRow("installed, one template left")
            << QStringList{"share/q7300view/templates/valix_certificate_template.xls"}
            << "share/q7300view/templates";
        // The file other.txt is no template and lies outside the templates folder, so the search
        // falls back to bin.
        QTest::newRow("nowhere: the executable's folder is named")
            << QStringList{"share/q7300view/other.txt"} << "bin";
    }
    void templateFolder() {
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        QTemporaryDir root;
        // The installed rows put nothing into bin, but it is the folder passed in as the
        // executable's, so it is made in every case.
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin")));
        for (const QString& file : files)
            QVERIFY(Touch(root.filePath(file)));
        // The expected path is cleaned, so a result that still held "bin/.." would not match.
        QCOMPARE(TemplateFolder(root.filePath(QStringLiteral("bin"))),
                 QDir::cleanPath(root.filePath(expected)));
    }

    void officeModuleBesideTheExecutableFirst() {
        // The list comparison checks the order as well as the entries. The second folder is built
        // from the install folder macro, taken from one level above bin.
        QCOMPARE(OfficeModuleFolders(QStringLiteral("/opt/q/bin")),
                 (QStringList{QStringLiteral("/opt/q/bin"), QStringLiteral("/opt/q/" Q7300_OFFICE_INSTALL_DIR)}));
    }
};

QTEST_GUILESS_MAIN(InstallLayoutTest)
#include "test_install_layout.moc"
