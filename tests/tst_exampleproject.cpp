/*
 * Checks the example project that constructing a cprojectfile on a path produces: its exact bytes,
 * how CParameterXML reads it back into four CJob objects, that it is appended to a file already
 * there, and that a missing folder is not created. expectedExample builds the reference text from
 * jobLines, one block per job. The byte test and the read-back test therefore describe the same
 * four jobs, once as text and once as values. Each test writes into its own QTemporaryDir, which
 * is removed when the test ends.
 */
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "cjob.h"
#include "cparameterxml.h"
#include "cprojectfile.h"
#include "testsupport.h"

namespace {

// Returns a marker text instead of an empty array when the file cannot be opened, so a failed
// comparison shows that the file was unreadable rather than empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

// Builds one job block of 15 lines: the open tag, check state, backup type, both paths, one bool
// line per flag, the tolerance and the close tag. flags must hold at least eight characters, each
// copied as is into the bool attribute in the order of names. For example, n=3 with an empty what
// gives the line ` <m_labelWhatToBackup text="" />`.
QByteArray jobLines(int n, int state, int type, const char *what, const char *where,
                    const char *flags, int tolerance)
{
    static const char *const names[] = {
        "m_checkBox_UpdatePermissions", "m_checkBox_UpdateMissingDirectories",
        "m_checkBox_UpdateMissingfiles", "m_checkBox_DeleteDirectories",
        "m_checkBox_DeleteFiles", "m_checkBox_Archive",
        "m_checkBox_UpdateOnFileSize", "m_checkBox_UpdateOnModifiedDate"};
    QByteArray out = " <Job" + QByteArray::number(n) + ">\n";
    out += " <m_checkBoxeYN int=\"" + QByteArray::number(state) + "\" />\n";
    out += " <m_comboBoxBackupType int=\"" + QByteArray::number(type) + "\" />\n";
    out += QByteArray(" <m_labelWhatToBackup text=\"") + what + "\" />\n";
    out += QByteArray(" <m_labelWhereToBackup text=\"") + where + "\" />\n";
    for (int i = 0; i < 8; ++i)
        out += QByteArray(" <") + names[i] + " bool=\"" + flags[i] + "\" />\n";
    out += " <m_spinBox_DeltaSecond int=\"" + QByteArray::number(tolerance) + "\" />\n";
    out += " </Job" + QByteArray::number(n) + ">\n";
    return out;
}

QByteArray expectedExample()
{
    // Two header lines, four blocks of 15 lines and the closing tag give the 63 newlines counted
    // in linesByteForByte.
    return "<!DOCTYPE Tallowmere_Project>\n"
           "<TallowmereProject version=\"1.0\" >\n"
        + jobLines(1, 2, 0, "/Volumes/Volume1/Images", "/Volumes/Volume2/Images", "11111011", 4)
        + jobLines(2, 2, 1, "/Volumes/Volume1/_EMail", "/Volumes/Volume2/_EMail", "01100001", 4)
        + jobLines(3, 2, 2, "", "/Volumes/Volume3/Musique", "00000000", 4)
        + jobLines(4, 1, 3, "/Users/jdoe/_temp", "/Volumes/Volume3/Musique", "11100011", 0)
        + "</TallowmereProject>\n";
}

} // namespace

class TestExampleProject : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
    void linesByteForByte();
    void readsBackIntoFourJobs();
    void appendsToAnExistingFile();
    void missingFolderWritesNothing();
};

void TestExampleProject::linesByteForByte()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tallowmere.xml"));
    { cprojectfile example(path); }
    // The object is destroyed at the end of its own scope on the line above, before the file is
    // read back.
    const QByteArray written = readAll(path);
    QCOMPARE(written, expectedExample());
    QCOMPARE(written.count('\n'), 63);
    QVERIFY(written.endsWith("</TallowmereProject>\n"));
    const QList<QByteArray> lines = written.split('\n');
    QCOMPARE(lines.at(2), QByteArray(" <Job1>"));
    QCOMPARE(lines.at(3), QByteArray(" <m_checkBoxeYN int=\"2\" />"));
    QCOMPARE(lines.at(4), QByteArray(" <m_comboBoxBackupType int=\"0\" />"));
    // Job 1 fills indices 2 to 16 and job 2 fills 17 to 31. Job 3 opens at 32, and its state and
    // type take 33 and 34, so 35 is its empty What line.
    QCOMPARE(lines.at(35), QByteArray(" <m_labelWhatToBackup text=\"\" />"));
    // split leaves an empty last element after the final newline, so the closing tag sits at index
    // 62.
    QCOMPARE(lines.at(62), QByteArray("</TallowmereProject>"));
}

void TestExampleProject::readsBackIntoFourJobs()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tallowmere.xml"));
    { cprojectfile example(path); }

    // Given a non-empty value first, so the isEmpty check after reading shows that readProject
    // replaced it rather than left it as it was.
    CJob::m_userFilterList = QStringList{QStringLiteral("old")};
    QVector<CJob *> jobs;
    CParameterXML xml;
    QFileInfo info(path);
    // The parser's error text becomes the failure message.
    QVERIFY2(xml.readProject(&jobs, &info), qPrintable(xml.errorString()));
    QCOMPARE(jobs.size(), 4);
    QVERIFY(CJob::m_userFilterList.isEmpty());

    struct Expected {
        Qt::CheckState state;
        int type;
        QString what;
        QString where;
        QVector<bool> flags;
        int tolerance;
    };
    // The state written as 2 reads back as Qt::Checked and 1 as Qt::PartiallyChecked. The flag
    // strings map position by position, so "11111011" gives false only for the sixth flag.
    const QVector<Expected> expected{
        {Qt::Checked, 0, QStringLiteral("/Volumes/Volume1/Images"), QStringLiteral("/Volumes/Volume2/Images"),
         {true, true, true, true, true, false, true, true}, 4},
        {Qt::Checked, 1, QStringLiteral("/Volumes/Volume1/_EMail"), QStringLiteral("/Volumes/Volume2/_EMail"),
         {false, true, true, false, false, false, false, true}, 4},
        {Qt::Checked, 2, QString(), QStringLiteral("/Volumes/Volume3/Musique"),
         {false, false, false, false, false, false, false, false}, 4},
        {Qt::PartiallyChecked, 3, QStringLiteral("/Users/jdoe/_temp"), QStringLiteral("/Volumes/Volume3/Musique"),
         {true, true, true, false, false, false, true, true}, 0},
    };
    for (int i = 0; i < 4; ++i) {
        const CJob *job = jobs[i];
        const Expected &e = expected[i];
        QCOMPARE(job->m_checkBoxeYN->checkState(), e.state);
        QCOMPARE(job->m_comboBoxBackupType->currentIndex(), e.type);
        QCOMPARE(job->m_labelWhatToBackup->text(), e.what);
        QCOMPARE(job->m_labelWhereToBackup->text(), e.where);
        // Gathered in the same order as the names in jobLines, so each position matches the same
        // character of the flag string.
        const QVector<bool> flags{job->m_checkBox_UpdatePermissions, job->m_checkBox_UpdateMissingDirectories,
                                  job->m_checkBox_UpdateMissingfiles, job->m_checkBox_DeleteDirectories,
                                  job->m_checkBox_DeleteFiles, job->m_checkBox_Archive,
                                  job->m_checkBox_UpdateOnFileSize, job->m_checkBox_UpdateOnModifiedDate};
        QCOMPARE(flags, e.flags);
        QCOMPARE(job->m_spinBox_DeltaSecond, e.tolerance);
        QVERIFY(job->m_excludeDir.isEmpty());
        QVERIFY(job->m_excludeFiles.isEmpty());
    }
    // readProject fills the vector with heap-allocated jobs, which the test deletes.
    qDeleteAll(jobs);
}

void TestExampleProject::appendsToAnExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tallowmere.xml"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written before the example so the check below can see whether the file is truncated.
        f.write("existing\n");
    }
    { cprojectfile example(path); }
    // The example follows the existing bytes unchanged, with nothing removed and no separator
    // added.
    QCOMPARE(readAll(path), "existing\n" + expectedExample());
}

void TestExampleProject::missingFolderWritesNothing()
{
    QTemporaryDir dir;
    // The folder is never created, so the project path points inside a directory that does not
    // exist.
    const QString folder = dir.filePath(QStringLiteral("projects"));
    { cprojectfile example(folder + QStringLiteral("/Tallowmere.xml")); }
    QVERIFY(!QFileInfo::exists(folder));
    // Not even a partial file or folder appears in the temporary directory.
    QVERIFY(QDir(dir.path()).isEmpty());
}

QTEST_MAIN(TestExampleProject)
#include "tst_exampleproject.moc"
