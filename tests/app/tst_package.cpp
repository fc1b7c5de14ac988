// The seat's Debian package, made from this build folder with cpack: what
// it holds, what it asks Debian for, and that its commands start from
// wherever it is unpacked.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString run(const QString &program, const QStringList &args, int *code = nullptr,
            const QString &workDir = QString())
{
    QProcess p;
    // An empty workDir leaves the child in the test's current directory.
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    // Merged channels put error text in the returned output, which the callers pass to QVERIFY2 as
    // the failure message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(300000);
    if (code)
        *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

} // namespace

class TestPackage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void holdsEveryPiece();
    void declaresWhatASeatNeeds();
    void commandsStartFromAnUnpackedCopy();

private:
    QTemporaryDir m_dir;
    QString m_deb;
};

void TestPackage::initTestCase()
{
    int code = 0;
    // cpack runs in the build folder with its generated CPackConfig.cmake, and -B puts the package
    // in the temporary folder rather than the build tree.
    const QString out = run(QStringLiteral(CPACK_COMMAND),
                            {"-G", "DEB", "-B", m_dir.path(), "--config", QStringLiteral(BUILD_DIR "/CPackConfig.cmake")},
                            &code, QStringLiteral(BUILD_DIR));
    QVERIFY2(code == 0, qPrintable(out));
    const QStringList debs = QDir(m_dir.path()).entryList({"tramel_*_amd64.deb"}, QDir::Files);
    // Exactly one package must match the pattern; otherwise m_deb would not name a single file.
    QCOMPARE(debs.size(), 1);
    m_deb = QDir(m_dir.path()).filePath(debs.first());
}

void TestPackage::holdsEveryPiece()
{
    int code = 0;
    // dpkg-deb -c lists one archive path per line, which the loop below matches.
    const QString list = run("dpkg-deb", {"-c", m_deb}, &code);
    QCOMPARE(code, 0);
    // Each path is matched with its trailing newline, so "./usr/bin/tramel" is not satisfied by
    // "./usr/bin/tramel-admin" alone.
    for (const char *path : {"./usr/bin/tramel", "./usr/bin/tramel-admin",
                             "./usr/share/applications/tramel.desktop",
                             "./usr/share/icons/hicolor/scalable/apps/tramel.svg",
                             "./usr/share/man/man1/tramel.1.gz", "./usr/share/man/man1/tramel-admin.1.gz",
                             "./usr/share/tramel/sql/001_referencia.sql", "./usr/share/tramel/ref/municipios.tsv"})
        QVERIFY2(list.contains(QLatin1String(path) + QLatin1Char('\n')), path);
    // Every schema script of the source, none left behind.
    const QDir sql(QStringLiteral(SOURCE_DIR "/database/sql"));
    // The list is read from the source tree when the test runs, so a script added to database/sql
    // fails here until the package installs it.
    for (const QString &f : sql.entryList({"*.sql"}, QDir::Files))
        QVERIFY2(list.contains("./usr/share/tramel/sql/" + f), qPrintable(f));
    // Nothing the users own: removing the package cannot take it with it.
    QVERIFY(!list.contains(".fdb"));
    QVERIFY(!list.contains(".INI"));
}

void TestPackage::declaresWhatASeatNeeds()
{
    // dpkg-deb -f prints just the Depends field; matching is by substring, so version constraints
    // after a name still pass.
    const QString depends = run("dpkg-deb", {"-f", m_deb, "Depends"});
    for (const char *pkg : {"libqt6widgets6", "libqt6sql6-ibase", "qt6-qpa-plugins", "libfbclient2",
                            "firebird3.0-server-core", "firebird3.0-utils", "fonts-liberation2", "libxml2",
                            "libxmlsec1-openssl", "libssl3", "libzint2.11"})
        QVERIFY2(depends.contains(QLatin1String(pkg)), pkg);
}

void TestPackage::commandsStartFromAnUnpackedCopy()
{
    QTemporaryDir root;
    int code = 0;
    // dpkg -x unpacks without installing, so the commands below run by full path from the
    // temporary root.
    const QString x = run("dpkg", {"-x", m_deb, root.path()}, &code);
    QVERIFY2(code == 0, qPrintable(x));
    const QString bin = QDir(root.path()).filePath("usr/bin/");
    // The admin tool takes a version subcommand, the main program a --version option; both must
    // report the same text.
    for (const QStringList &cmd : {QStringList{"tramel-admin", "version"}, QStringList{"tramel", "--version"}}) {
        const QString out = run(bin + cmd.first(), cmd.mid(1), &code);
        QVERIFY2(code == 0, qPrintable(out));
        // TRAMEL_VERSION is joined to the literal at compile time, so the first line must name
        // exactly the version this test was built with.
        QVERIFY2(out.startsWith(QStringLiteral("Tramel " TRAMEL_VERSION "\n")), qPrintable(out));
        QVERIFY2(out.contains("Esquema do programa: ") && out.contains("Firebird"), qPrintable(out));
    }
    // The menu entry, in Portuguese, with its icon.
    QFile desktop(QDir(root.path()).filePath("usr/share/applications/tramel.desktop"));
    QVERIFY(desktop.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(desktop.readAll());
    for (const char *line : {"Exec=tramel\n", "Icon=tramel\n", "GenericName[pt_BR]=Gerenciador de Produção Têxtil\n"})
        QVERIFY2(entry.contains(QString::fromUtf8(line)), line);
}

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
