/*
 * Checks how CParameterXML saves CJob lists to project files and reads them back. The tests cover
 * exact saved bytes, round trips, the empty project, refused files that leave jobs and filters
 * untouched, lenient reading of odd values, backup type checks, the choice between stored and
 * composed path spellings, and saves that fail without harming the previous file. Small helpers
 * build jobs and move raw bytes in and out of files. CJob::m_userFilterList is static state that
 * saving writes and reading replaces. So init and cleanup clear it, and give each test a fresh
 * temporary folder.
 */
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

#include "cjob.h"
#include "cparameterxml.h"
#include "pathform.h"
#include "testsupport.h"

namespace {

// Delivers pending DeferredDelete events, so objects handed to deleteLater are destroyed now. This
// lets a QPointer show whether a read disposed of the jobs a vector held (roundTrip) or kept them
// (refusals).
void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Returns a visible marker instead of an empty array when the file cannot be opened, so a failed
// open shows up plainly in a QCOMPARE message.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

// True only when the file opens and every byte is written; a short write counts as failure.
// WriteOnly truncates an existing file first.
bool writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Uses a fresh CParameterXML for each call and drops its error text; tests that check the message
// call saveProject directly.
bool save(QVector<CJob *> &jobs, const QString &path)
{
    CParameterXML xml;
    QFileInfo info(path);
    return xml.saveProject(&jobs, &info);
}

// The error text is copied whether or not the read succeeded; callers look at it only after a
// failure.
bool read(QVector<CJob *> &jobs, const QString &path, QString *error = nullptr)
{
    CParameterXML xml;
    QFileInfo info(path);
    const bool ok = xml.readProject(&jobs, &info);
    if (error)
        *error = xml.errorString();
    return ok;
}

// state is a Qt::CheckState number: 0 unchecked, 1 partially checked, 2 checked. Each tool tip is
// set to the same text as its label, as the reader is expected to do (see roundTrip).
CJob *makeJob(int state, int type, const QString &what, const QString &where)
{
    CJob *job = new CJob;
    job->m_checkBoxeYN->setCheckState(Qt::CheckState(state));
    job->m_comboBoxBackupType->setCurrentIndex(type);
    job->m_labelWhatToBackup->setText(what);
    job->m_labelWhatToBackup->setToolTip(what);
    job->m_labelWhereToBackup->setText(where);
    job->m_labelWhereToBackup->setToolTip(where);
    return job;
}

// The order matches the order of the flag elements in the saved file and the indexes used by
// setFlags; comparisons of two flag vectors rely on it.
QVector<bool> flags(const CJob *job)
{
    return {job->m_checkBox_UpdatePermissions, job->m_checkBox_UpdateMissingDirectories,
            job->m_checkBox_UpdateMissingfiles, job->m_checkBox_DeleteDirectories,
            job->m_checkBox_DeleteFiles, job->m_checkBox_Archive,
            job->m_checkBox_UpdateOnFileSize, job->m_checkBox_UpdateOnModifiedDate};
}

// f must hold at least eight values, in the order flags() returns them.
void setFlags(CJob *job, const QVector<bool> &f)
{
    job->m_checkBox_UpdatePermissions = f[0];
    job->m_checkBox_UpdateMissingDirectories = f[1];
    job->m_checkBox_UpdateMissingfiles = f[2];
    job->m_checkBox_DeleteDirectories = f[3];
    job->m_checkBox_DeleteFiles = f[4];
    job->m_checkBox_Archive = f[5];
    job->m_checkBox_UpdateOnFileSize = f[6];
    job->m_checkBox_UpdateOnModifiedDate = f[7];
}

// The flags of a new job. goldenSave's first job writes exactly these (0,1,1,1,1,0,1,1), and
// readerRules expects them for a job element with no flag children.
const QVector<bool> kDefaultFlags{false, true, true, true, true, false, true, true};

} // namespace

class TestProjectFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void goldenSave();
    void roundTrip();
    void emptyProject();
    void refusals_data();
    void refusals();
    void readerRules();
    void typeValues_data();
    void typeValues();
    void storedPathForms();
    void saveRefusesWhatWouldNotReadBack_data();
    void saveRefusesWhatWouldNotReadBack();
    void saveIntoMissingFolder();
    void failedSaveKeepsPreviousFile();

private:
    // Jobs owned by the test. A read into this vector swaps in new jobs, and cleanup deletes
    // whatever it holds at the end.
    QVector<CJob *> m_vector;
    // Recreated for each test; deleting it removes the folder and every file a test left there.
    QTemporaryDir *m_dir = nullptr;
};

void TestProjectFile::init()
{
    failOnAnyWarning();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // The filter list is shared by every job and outlives a test, so one test's filters would
    // otherwise be written into the next test's file.
    CJob::m_userFilterList.clear();
}

void TestProjectFile::cleanup()
{
    // Deletes the jobs first, then flushes deferred deletes, so jobs a read scheduled for deletion
    // (such as the two in emptyProject's local vector) are gone before the folder is removed.
    qDeleteAll(m_vector);
    m_vector.clear();
    flushDeferredDeletes();
    delete m_dir;
    m_dir = nullptr;
    CJob::m_userFilterList.clear();
}

void TestProjectFile::goldenSave()
{
    CJob *one = makeJob(2, 0, QStringLiteral("/home/ann/Photos"), QStringLiteral("/media/usb/Photos"));
    one->m_excludeDir = QStringList{QStringLiteral(".thumbnails")};
    // The paths hold &, <, > and a double quote. The expected text shows &, < and " escaped, while
    // > stays as it is.
    CJob *two = makeJob(1, 3, QStringLiteral("/srv/a&b <c>"), QStringLiteral("/mnt/\"x\""));
    setFlags(two, {true, false, true, false, true, true, false, false});
    two->m_spinBox_DeltaSecond = 120;
    two->m_excludeFiles = QStringList{QStringLiteral("*.tmp"), QStringLiteral("~*")};
    m_vector = {one, two};
    // The expected text shows the filter list written once, inside Job1 only, and not repeated in
    // Job2.
    CJob::m_userFilterList = QStringList{QStringLiteral("*.bak"), QStringLiteral("Thumbs.db")};

    // A longer file at the target is replaced whole.
    const QString path = m_dir->filePath(QStringLiteral("Tallowmere.xml"));
    // Pre-filling the target with 8000 bytes, more than the project needs, shows that the save
    // replaces the whole file instead of leaving a tail behind.
    QVERIFY(writeAll(path, QByteArray(8000, 'x')));
    QVERIFY(save(m_vector, path));

    // Jobs are numbered from 1 and the indent is one space per level. Empty lists write no
    // element: Job1 has no m_excludeFiles and Job2 no m_excludeDir. Job1's m_spinBox_DeltaSecond
    // shows the default of 4.
    const QByteArray expected =
        "<!DOCTYPE Tallowmere_Project>\n"
        "<TallowmereProject version=\"1.0\">\n"
        " <Job1>\n"
        "  <m_checkBoxeYN int=\"2\"/>\n"
        "  <m_comboBoxBackupType int=\"0\"/>\n"
        "  <m_labelWhatToBackup text=\"/home/ann/Photos\"/>\n"
        "  <m_labelWhereToBackup text=\"/media/usb/Photos\"/>\n"
        "  <m_checkBox_UpdatePermissions bool=\"0\"/>\n"
        "  <m_checkBox_UpdateMissingDirectories bool=\"1\"/>\n"
        "  <m_checkBox_UpdateMissingfiles bool=\"1\"/>\n"
        "  <m_checkBox_DeleteDirectories bool=\"1\"/>\n"
        "  <m_checkBox_DeleteFiles bool=\"1\"/>\n"
        "  <m_checkBox_Archive bool=\"0\"/>\n"
        "  <m_checkBox_UpdateOnFileSize bool=\"1\"/>\n"
        "  <m_checkBox_UpdateOnModifiedDate bool=\"1\"/>\n"
        "  <m_spinBox_DeltaSecond int=\"4\"/>\n"
        "  <m_userFilterList text=\"*.bak\"/>\n"
        "  <m_userFilterList text=\"Thumbs.db\"/>\n"
        "  <m_excludeDir text=\".thumbnails\"/>\n"
        " </Job1>\n"
        " <Job2>\n"
        "  <m_checkBoxeYN int=\"1\"/>\n"
        "  <m_comboBoxBackupType int=\"3\"/>\n"
        "  <m_labelWhatToBackup text=\"/srv/a&amp;b &lt;c>\"/>\n"
        "  <m_labelWhereToBackup text=\"/mnt/&quot;x&quot;\"/>\n"
        "  <m_checkBox_UpdatePermissions bool=\"1\"/>\n"
        "  <m_checkBox_UpdateMissingDirectories bool=\"0\"/>\n"
        "  <m_checkBox_UpdateMissingfiles bool=\"1\"/>\n"
        "  <m_checkBox_DeleteDirectories bool=\"0\"/>\n"
        "  <m_checkBox_DeleteFiles bool=\"1\"/>\n"
        "  <m_checkBox_Archive bool=\"1\"/>\n"
        "  <m_checkBox_UpdateOnFileSize bool=\"0\"/>\n"
        "  <m_checkBox_UpdateOnModifiedDate bool=\"0\"/>\n"
        "  <m_spinBox_DeltaSecond int=\"120\"/>\n"
        "  <m_excludeFiles text=\"*.tmp\"/>\n"
        "  <m_excludeFiles text=\"~*\"/>\n"
        " </Job2>\n"
        "</TallowmereProject>\n";
    QCOMPARE(readAll(path), expected);
    // Nothing else is left in the folder.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Tallowmere.xml")});
}

void TestProjectFile::roundTrip()
{
    const QString nfc = QStringLiteral("/home/zoë/Fotos – été/日本");
    CJob *a = makeJob(0, 1, nfc, QStringLiteral("/media/Ålborg/backup"));
    setFlags(a, {true, true, false, false, true, true, false, true});
    a->m_spinBox_DeltaSecond = 3600;
    // The empty entry checks that an empty exclude name survives as its own list entry.
    a->m_excludeDir = QStringList{QStringLiteral("[Tt]emp"), QStringLiteral("ça*"), QStringLiteral("")};
    a->m_excludeFiles = QStringList{QStringLiteral("*.~lock"), QStringLiteral("a&b<c>\"d'")};
    // An empty What and a Where with doubled and trailing blanks must come back exactly, with no
    // trimming.
    CJob *b = makeJob(1, 2, QString(), QStringLiteral("/Where with  two  blanks "));
    setFlags(b, {false, false, false, false, false, false, false, false});
    b->m_spinBox_DeltaSecond = 0;
    CJob *c = makeJob(2, 3, QStringLiteral("/x"), QStringLiteral("/y"));
    c->m_excludeFiles = QStringList{QStringLiteral("*.iso")};
    // Under XML attribute normalization, a literal newline or tab in an attribute would read back
    // as a space, so this job passes only if the writer escapes them.
    CJob *d = makeJob(2, 0, QStringLiteral("/line\nbreak\tand tab"), QStringLiteral("/z"));
    m_vector = {a, b, c, d};
    const QStringList filters{QStringLiteral("*.bak"), QStringLiteral("Désktop DB"), QStringLiteral("._*")};
    CJob::m_userFilterList = filters;

    const QString path = m_dir->filePath(QStringLiteral("round.xml"));
    QVERIFY(save(m_vector, path));

    // The vector starts with one job, so the read has to replace its contents rather than append
    // to them.
    QVector<CJob *> loaded{new CJob};
    QPointer<CJob> old = loaded[0];
    // A stale filter list shows that the read replaces the static list with the file's filters.
    CJob::m_userFilterList = QStringList{QStringLiteral("stale")};
    QVERIFY(read(loaded, path));
    QCOMPARE(CJob::m_userFilterList, filters);
    QCOMPARE(loaded.size(), m_vector.size());
    for (int i = 0; i < m_vector.size(); ++i) {
        const CJob *s = m_vector[i];
        const CJob *r = loaded[i];
        QVERIFY(CJob::isEqual(s, r));
        QCOMPARE(r->m_checkBoxeYN->checkState(), s->m_checkBoxeYN->checkState());
        QCOMPARE(r->m_comboBoxBackupType->currentIndex(), s->m_comboBoxBackupType->currentIndex());
        QCOMPARE(r->m_labelWhatToBackup->text(), s->m_labelWhatToBackup->text());
        // The reader sets each tool tip to the label text it read.
        QCOMPARE(r->m_labelWhatToBackup->toolTip(), s->m_labelWhatToBackup->text());
        QCOMPARE(r->m_labelWhereToBackup->text(), s->m_labelWhereToBackup->text());
        QCOMPARE(r->m_labelWhereToBackup->toolTip(), s->m_labelWhereToBackup->text());
        QCOMPARE(flags(r), flags(s));
        QCOMPARE(r->m_spinBox_DeltaSecond, s->m_spinBox_DeltaSecond);
        QCOMPARE(r->m_excludeDir, s->m_excludeDir);
        QCOMPARE(r->m_excludeFiles, s->m_excludeFiles);
    }
    // The jobs the vector held left the project.
    QVERIFY(!old.isNull());
    // The replaced job is still alive after the read and gone only once deferred deletes run, so
    // readProject disposes of old jobs through deleteLater.
    flushDeferredDeletes();
    QVERIFY(old.isNull());
    // The loaded jobs are owned here and are not in m_vector, so they must be deleted by hand.
    qDeleteAll(loaded);

    // Read into plain values, the file gives the same jobs and filters, and
    // leaves the program's filter list alone.
    QVector<JobValues> values;
    QStringList valueFilters;
    CParameterXML valueReader;
    QFileInfo info(path);
    // readValues returns the filters through its own list; the "kept" value shows the static list
    // is left as it was.
    CJob::m_userFilterList = QStringList{QStringLiteral("kept")};
    QVERIFY(valueReader.readValues(&values, &valueFilters, &info));
    QCOMPARE(CJob::m_userFilterList, QStringList{QStringLiteral("kept")});
    QCOMPARE(valueFilters, filters);
    QCOMPARE(values.size(), m_vector.size());
    for (int i = 0; i < m_vector.size(); ++i)
        QVERIFY(JobValues::sameForSaving(values[i].shown(), m_vector[i]->values()));
}

void TestProjectFile::emptyProject()
{
    const QString path = m_dir->filePath(QStringLiteral("empty.xml"));
    // A filter list with no jobs has nowhere to go. The expected file is just the self-closed
    // root, and reading it back leaves the filter list empty.
    CJob::m_userFilterList = QStringList{QStringLiteral("*.bak")};
    QVERIFY(save(m_vector, path));
    QCOMPARE(readAll(path), QByteArray("<!DOCTYPE Tallowmere_Project>\n<TallowmereProject version=\"1.0\"/>\n"));

    // The two placeholder jobs are dropped by the read and destroyed by the flush in cleanup.
    QVector<CJob *> loaded{new CJob, new CJob};
    QVERIFY(read(loaded, path));
    QVERIFY(loaded.isEmpty());
    QVERIFY(CJob::m_userFilterList.isEmpty());
}

void TestProjectFile::refusals_data()
{
    QTest::addColumn<QByteArray>("content");  // "<missing>": no file at all
    // True when the expected message is an XML parse error. False when the XML parses but is
    // refused for its root, its version or a missing file.
    QTest::addColumn<bool>("parseError");
    // The job carries a filter so that a partly applied read would show up as a changed filter
    // list in refusals.
    const QByteArray job = "<Job1><m_checkBoxeYN int=\"0\"/><m_userFilterList text=\"new\"/></Job1>";
    QTest::newRow("missing file") << QByteArray("<missing>") << false;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("wrong root") << "<!DOCTYPE Tallowmere_Preferences>\n<TallowmerePreferences version=\"1.0\">" + job + "</TallowmerePreferences>\n" << false;
    QTest::newRow("root in other case") << "<tallowmereproject version=\"1.0\">" + job + "</tallowmereproject>" << false;
    QTest::newRow("missing version") << "<TallowmereProject>" + job + "</TallowmereProject>" << false;
    // Each version row differs from "1.0" only in spelling, so the version must match that text
    // exactly.
    QTest::newRow("version 1") << "<TallowmereProject version=\"1\">" + job + "</TallowmereProject>" << false;
    QTest::newRow("version 1.00") << "<TallowmereProject version=\"1.00\">" + job + "</TallowmereProject>" << false;
    QTest::newRow("version 2.0") << "<TallowmereProject version=\"2.0\">" + job + "</TallowmereProject>" << false;
    QTest::newRow("version with blank") << "<TallowmereProject version=\"1.0 \">" + job + "</TallowmereProject>" << false;
    QTest::newRow("cut in the middle")
        << "<!DOCTYPE Tallowmere_Project>\n<TallowmereProject version=\"1.0\">\n " + job + "\n <Job2>\n  <m_checkBoxeYN int=" << true;
    QTest::newRow("end tag missing")
        << "<!DOCTYPE Tallowmere_Project>\n<TallowmereProject version=\"1.0\">\n " + job + "\n" << true;
    QTest::newRow("not XML") << QByteArray("Job1: /home -> /backup\n") << true;
    // \x01 is not allowed in XML 1.0 text, so this row fails at the parser, not at a later check.
    QTest::newRow("a control character")
        << QByteArray("<TallowmereProject version=\"1.0\"><Job1><m_labelWhatToBackup text=\"/a\x01\"/></Job1></TallowmereProject>") << true;
    // The inner element sits four levels deep (root, Job1, m_excludeDir, child), one more than the
    // limit named in the expected message.
    QTest::newRow("a field with children")
        << QByteArray("<TallowmereProject version=\"1.0\"><Job1><m_excludeDir text=\"a\"><m_excludeDir text=\"b\"/></m_excludeDir></Job1></TallowmereProject>") << true;
    // Refused from its first levels, without building the document.
    QTest::newRow("nested 200000 levels")
        << "<TallowmereProject version=\"1.0\">" + QByteArray("<a>").repeated(200000)
               + QByteArray("</a>").repeated(200000) + "</TallowmereProject>" << true;
}

void TestProjectFile::refusals()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, parseError);
    const QString path = m_dir->filePath(QStringLiteral("bad.xml"));
    // The "<missing>" marker means no file is written, so the read meets a path that does not
    // exist.
    if (content != "<missing>")
        QVERIFY(writeAll(path, content));

    m_vector = {makeJob(1, 2, QStringLiteral("/a"), QStringLiteral("/b")), makeJob(0, 3, QStringLiteral("/c"), QStringLiteral("/d"))};
    const QVector<CJob *> before = m_vector;
    // Guards show that no job was scheduled for deletion, even after the flush below.
    QVector<QPointer<CJob>> guards{m_vector[0], m_vector[1]};
    const QStringList filters{QStringLiteral("keep"), QStringLiteral("*.me")};
    CJob::m_userFilterList = filters;

    QString error;
    QVERIFY(!read(m_vector, path, &error));
    // Flushing first means a job wrongly passed to deleteLater would already be null in the checks
    // that follow.
    flushDeferredDeletes();
    QCOMPARE(m_vector, before);
    QVERIFY(!guards[0].isNull() && !guards[1].isNull());
    // State 1 from makeJob must still be there, so the refused read changed no field of any job.
    QCOMPARE(m_vector[0]->m_checkBoxeYN->checkState(), Qt::PartiallyChecked);
    QCOMPARE(m_vector[1]->m_labelWhatToBackup->text(), QStringLiteral("/c"));
    QCOMPARE(CJob::m_userFilterList, filters);
    if (parseError)
        QVERIFY2(error.startsWith(QStringLiteral("Parse Error at line ")), qPrintable(error));
    else
        QVERIFY2(!error.isEmpty() && !error.startsWith(QStringLiteral("Parse Error")), qPrintable(error));
    // Both the deep-nesting row and the field-with-children row must fail on the depth limit
    // rather than on some other parse error.
    if (QByteArray(QTest::currentDataTag()).startsWith("nested") || QByteArray(QTest::currentDataTag()).contains("children"))
        QVERIFY2(error.endsWith(QStringLiteral("Elements are nested more than 3 levels deep.")), qPrintable(error));
}

void TestProjectFile::readerRules()
{
    // The path uses a combining accent and does not exist on disk, so the reader keeps it exactly
    // as stored.
    const QString decomposed = QStringLiteral("/Users/Zoe\u0301/Cafe\u0301");
    // Comments and stray text between jobs are skipped, and a job element's tag name is not
    // checked, as the element named Whatever shows.
    QByteArray xml =
        "<!DOCTYPE Tallowmere_Project>\n"
        "<TallowmereProject version=\"1.0\">\n"
        " <!-- a comment between jobs -->\n"
        " <Job1>\n"                                   // 0: odd values
        "  <m_checkBoxeYN int=\"3\"/>\n"
        "  <m_comboBoxBackupType/>\n"
        "  <m_checkBox_UpdatePermissions/>\n"
        "  <m_checkBox_Archive bool=\"true\"/>\n"
        "  <m_checkBox_DeleteFiles bool=\"0\"/>\n"
        "  <m_checkBox_UpdateOnFileSize bool=\"false\"/>\n"
        "  <m_spinBox_DeltaSecond int=\"ten\"/>\n"
        "  <m_excludeDir/>\n"
        "  <m_excludeFiles text=\"*.a\"/>\n"
        "  <m_unknownField text=\"ignored\"/>\n"
        " </Job1>\n"
        " some text\n"
        " <Whatever>\n"                               // 1: any tag name, repeats
        "  <m_checkBoxeYN int=\"0\"/>\n"
        "  <m_checkBoxeYN int=\"1\"/>\n"
        "  <m_comboBoxBackupType int=\"2\"/>\n"
        "  <m_comboBoxBackupType int=\"3\"/>\n"
        "  <m_spinBox_DeltaSecond int=\"-2\"/>\n"
        "  <m_spinBox_DeltaSecond int=\"9\"/>\n"
        "  <m_userFilterList text=\"second\"/>\n"
        "  <m_excludeFiles text=\"*.b\"/>\n"
        "  <m_excludeFiles text=\"*.b\"/>\n"
        "  <m_labelWhatToBackup text=\"" + decomposed.toUtf8() + "\"/>\n"
        "  <m_labelWhereToBackup text=\"/first\"/>\n"
        "  <m_labelWhereToBackup text=\"/second\"/>\n"
        " </Whatever>\n"
        " <Job3>\n"                                   // 2: out-of-range type
        "  <m_comboBoxBackupType int=\"7\"/>\n"
        "  <m_userFilterList text=\"third\"/>\n"
        "  <m_userFilterList/>\n"
        "  <m_checkBoxeYN/>\n"
        " </Job3>\n"
        " <Job4/>\n"                                  // 3: defaults
        " <Job5><m_comboBoxBackupType int=\"x\"/><m_checkBoxeYN int=\"0\"/></Job5>\n"
        "</TallowmereProject>\n";
    const QString path = m_dir->filePath(QStringLiteral("odd.xml"));
    QVERIFY(writeAll(path, xml));

    QVERIFY(read(m_vector, path));
    QCOMPARE(m_vector.size(), 5);

    const CJob *j = m_vector[0];
    // A checkBoxeYN value of 3 is read as Checked.
    QCOMPARE(j->m_checkBoxeYN->checkState(), Qt::Checked);
    // A type element without an attribute leaves the type box empty (-1) instead of taking the
    // default 0.
    QCOMPARE(j->m_comboBoxBackupType->currentIndex(), -1);  // no type given: none, never Mirror
    // In this job only "0" gives false: "true", "false" and a missing attribute all read as true,
    // and absent flags keep their defaults.
    QCOMPARE(flags(j), (QVector<bool>{true, true, true, true, false, true, true, true}));
    // A non-numeric time tolerance reads as 0, not as the default 4.
    QCOMPARE(j->m_spinBox_DeltaSecond, 0);
    // An exclude element without text still adds one entry, an empty string.
    QCOMPARE(j->m_excludeDir, QStringList{QString()});
    QCOMPARE(j->m_excludeFiles, QStringList{QStringLiteral("*.a")});

    j = m_vector[1];
    // For single values the last element wins: states 0 then 1 give PartiallyChecked, types 2 then
    // 3 give 3, and delta -2 then 9 gives 9.
    QCOMPARE(j->m_checkBoxeYN->checkState(), Qt::PartiallyChecked);
    QCOMPARE(j->m_comboBoxBackupType->currentIndex(), 3);
    QCOMPARE(j->m_spinBox_DeltaSecond, 9);
    // Repeated list entries are all kept, and duplicates are not merged.
    QCOMPARE(j->m_excludeFiles, (QStringList{QStringLiteral("*.b"), QStringLiteral("*.b")}));
    // Neither spelling exists here: the path stays as stored.
    QCOMPARE(j->m_labelWhatToBackup->text(), decomposed);
    QCOMPARE(j->m_labelWhatToBackup->toolTip(), decomposed);
    QCOMPARE(j->m_labelWhereToBackup->text(), QStringLiteral("/second"));

    // A type outside the four is kept out of range (empty type box), never Mirror.
    j = m_vector[2];
    QCOMPARE(j->m_comboBoxBackupType->currentIndex(), -1);
    QVERIFY(j->m_comboBoxBackupType->currentText().isEmpty());
    QCOMPARE(j->m_checkBoxeYN->checkState(), Qt::Checked);

    j = m_vector[3];
    // A job with no children reads as a new job: checked, type 0, default flags, tolerance 4 and
    // empty lists.
    QCOMPARE(j->m_checkBoxeYN->checkState(), Qt::Checked);
    QCOMPARE(j->m_comboBoxBackupType->currentIndex(), 0);
    QVERIFY(j->m_labelWhatToBackup->text().isEmpty());
    QCOMPARE(flags(j), kDefaultFlags);
    QCOMPARE(j->m_spinBox_DeltaSecond, 4);
    QVERIFY(j->m_excludeDir.isEmpty() && j->m_excludeFiles.isEmpty());

    j = m_vector[4];
    QCOMPARE(j->m_comboBoxBackupType->currentIndex(), -1);
    // A non-numeric type leaves the box empty, while the state element that follows it is still
    // applied.
    QCOMPARE(j->m_checkBoxeYN->checkState(), Qt::Unchecked);

    // Filters are gathered from every job in file order, including the empty entry from Job3's
    // element without text.
    QCOMPARE(CJob::m_userFilterList, (QStringList{QStringLiteral("second"), QStringLiteral("third"), QString()}));
}

void TestProjectFile::typeValues_data()
{
    QTest::addColumn<QByteArray>("element");
    // -1 means the type box is empty; 0 to 3 are the four types.
    QTest::addColumn<int>("index");  // -1: the type box is empty
    QTest::newRow("Mirror") << QByteArray("<m_comboBoxBackupType int=\"0\"/>") << 0;
    QTest::newRow("Move") << QByteArray("<m_comboBoxBackupType int=\"3\"/>") << 3;
    QTest::newRow("just past the types") << QByteArray("<m_comboBoxBackupType int=\"4\"/>") << -1;
    QTest::newRow("negative") << QByteArray("<m_comboBoxBackupType int=\"-1\"/>") << -1;
    QTest::newRow("overflows") << QByteArray("<m_comboBoxBackupType int=\"99999999999\"/>") << -1;
    // 4294967297 is 2^32 + 1. Cut to 32 bits it would become 1, a valid type, so this row checks
    // the value is refused and not wrapped.
    QTest::newRow("overflows to a type") << QByteArray("<m_comboBoxBackupType int=\"4294967297\"/>") << -1;
    QTest::newRow("fraction") << QByteArray("<m_comboBoxBackupType int=\"3.0\"/>") << -1;
    QTest::newRow("exponent") << QByteArray("<m_comboBoxBackupType int=\"1e0\"/>") << -1;
    QTest::newRow("hexadecimal") << QByteArray("<m_comboBoxBackupType int=\"0x1\"/>") << -1;
    QTest::newRow("empty") << QByteArray("<m_comboBoxBackupType int=\"\"/>") << -1;
    QTest::newRow("no attribute") << QByteArray("<m_comboBoxBackupType/>") << -1;
    // Without a type element the job keeps the new-job default of 0.
    QTest::newRow("no element") << QByteArray() << 0;
}

// Only a whole number from 0 to 3 is a type; anything else leaves the type
// box empty, so the job can never turn into a Mirror job by accident.
void TestProjectFile::typeValues()
{
    QFETCH(QByteArray, element);
    QFETCH(int, index);
    const QString path = m_dir->filePath(QStringLiteral("type.xml"));
    // The test file has no DOCTYPE line and still reads, so the reader does not require one.
    QVERIFY(writeAll(path, "<TallowmereProject version=\"1.0\"><Job1>" + element + "</Job1></TallowmereProject>"));
    QVERIFY(read(m_vector, path));
    QCOMPARE(m_vector.size(), 1);
    QCOMPARE(m_vector[0]->m_comboBoxBackupType->currentIndex(), index);

    // An empty type box is saved with the type it was read with, and reads
    // back empty.
    QVERIFY(save(m_vector, path));
    // For a refused type, the saved file holds the element exactly as read. For example, int="0x1"
    // is written back as int="0x1", and an element without an attribute stays without one.
    if (index < 0) {
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY2(saved.readAll().contains(element), element.constData());
    }
    QVector<CJob *> again;
    QVERIFY(read(again, path));
    QCOMPARE(again[0]->m_comboBoxBackupType->currentIndex(), index);
    // The job read back must equal the one saved, including its remembered raw type.
    QVERIFY(CJob::isEqual(again[0], m_vector[0]));
    qDeleteAll(again);
}

// On Linux the composed and the decomposed spelling of a name are two
// different names. A stored path is kept as stored when it exists; its
// composed form is taken only when the stored one does not exist and the
// composed one does.
void TestProjectFile::storedPathForms()
{
    // The same name in composed and decomposed UTF-8 spellings; on Linux these are two different
    // folder names.
    const QString composed = m_dir->filePath(QString::fromUtf8("caf\xC3\xA9"));
    const QString decomposed = m_dir->filePath(QString::fromUtf8("cafe\xCC\x81"));
    const QString path = m_dir->filePath(QStringLiteral("forms.xml"));
    // Writes a project storing the given path as both What and Where, reads it, and returns What
    // text, Where text and What tool tip. A failed read returns an empty list.
    auto readBack = [&](const QString &stored) {
        const QByteArray text = "<TallowmereProject version=\"1.0\"><Job1><m_labelWhatToBackup text=\""
                                + stored.toUtf8() + "\"/><m_labelWhereToBackup text=\"" + stored.toUtf8()
                                + "\"/></Job1></TallowmereProject>";
        writeAll(path, text);
        QVector<CJob *> jobs;
        QStringList shown;
        if (read(jobs, path)) {
            shown << jobs[0]->m_labelWhatToBackup->text() << jobs[0]->m_labelWhereToBackup->text()
                  << jobs[0]->m_labelWhatToBackup->toolTip();
        }
        qDeleteAll(jobs);
        return shown;
    };

    // Neither exists: as stored.
    QCOMPARE(readBack(decomposed), (QStringList{decomposed, decomposed, decomposed}));
    // Only the composed one exists: the composed one is shown, the tool tip keeps the stored form.
    QVERIFY(QDir().mkdir(composed));
    // Only the composed folder exists, so both labels show it while the tool tip keeps the
    // decomposed form that was stored.
    QCOMPARE(readBack(decomposed), (QStringList{composed, composed, decomposed}));
    QCOMPARE(readBack(composed), (QStringList{composed, composed, composed}));
    // Both exist: each stays the folder it names.
    QVERIFY(QDir().mkdir(decomposed));
    QCOMPARE(readBack(decomposed), (QStringList{decomposed, decomposed, decomposed}));
    QCOMPARE(readBack(composed), (QStringList{composed, composed, composed}));
    // Only the decomposed one exists: it is kept, and a save writes it back unchanged.
    QVERIFY(QDir().rmdir(composed));
    QCOMPARE(readBack(decomposed), (QStringList{decomposed, decomposed, decomposed}));
    // Reading, then saving, the decomposed path must write it back byte for byte, with no
    // conversion to the composed form on save.
    QVERIFY(read(m_vector, path));
    QVERIFY(save(m_vector, path));
    QCOMPARE(readBack(decomposed).value(0), decomposed);
    QVERIFY(readAll(path).contains(decomposed.toUtf8()));
}

void TestProjectFile::saveRefusesWhatWouldNotReadBack_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // The literal is split after \x01 because "\x01b" would be read as one hex escape that
    // swallows the b.
    QTest::newRow("What with a control character") << "what" << QStringLiteral("/data/a\x01" "b");
    QTest::newRow("Where with an escape character") << "where" << QStringLiteral("/mnt/\x1b[0m");
    // U+FFFF is a Unicode noncharacter, and U+D800 in the last row is a lone surrogate; neither is
    // allowed in XML text.
    QTest::newRow("exclude name with a noncharacter") << "exclude" << QString(QChar(0xFFFF)) + "x";
    QTest::newRow("user filter with a form feed") << "filter" << QStringLiteral("a\fb");
    QTest::newRow("What with a lone surrogate") << "what" << QString(QChar(0xD800)) + "x";
}

// A save parses what it is about to write: text that would not read back
// (every job gone at the next start) is refused and the previous file kept.
void TestProjectFile::saveRefusesWhatWouldNotReadBack()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    const QString path = m_dir->filePath(QStringLiteral("Tallowmere.xml"));
    m_vector = {makeJob(2, 0, QStringLiteral("/good/what"), QStringLiteral("/good/where"))};
    // A good file is saved first, so the test can check that a refused save leaves these exact
    // bytes in place.
    QVERIFY(save(m_vector, path));
    const QByteArray previous = readAll(path);

    CJob *job = makeJob(2, 1, QStringLiteral("/what"), QStringLiteral("/where"));
    m_vector.append(job);
    // The filter row sets the static list, which the save writes inside the first job.
    if (field == "what")
        job->m_labelWhatToBackup->setText(value);
    else if (field == "where")
        job->m_labelWhereToBackup->setText(value);
    else if (field == "exclude")
        job->m_excludeFiles = QStringList{QStringLiteral("*.tmp"), value};
    else
        CJob::m_userFilterList = QStringList{value};

    CParameterXML xml;
    QFileInfo info(path);
    QVERIFY(!xml.saveProject(&m_vector, &info));
    // A refused save reports the problem with a message that starts with "Line ".
    QVERIFY2(xml.errorString().startsWith(QStringLiteral("Line ")), qPrintable(xml.errorString()));
    // The message shows the offending line without its control characters.
    QVERIFY2(!PathForm::hasControlCharacter(QString(xml.errorString()).remove('\n')), qPrintable(xml.errorString()));
    QCOMPARE(readAll(path), previous);
    // No temporary or partial file is left next to the project.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Tallowmere.xml")});
}

void TestProjectFile::saveIntoMissingFolder()
{
    m_vector = {makeJob(2, 0, QStringLiteral("/a"), QStringLiteral("/b"))};
    const QString folder = m_dir->filePath(QStringLiteral("missing"));
    CParameterXML xml;
    QFileInfo info(folder + QStringLiteral("/Tallowmere.xml"));
    // The save does not create the missing folder, and it leaves nothing behind in the parent
    // folder.
    QVERIFY(!xml.saveProject(&m_vector, &info));
    QVERIFY(!xml.errorString().isEmpty());
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

void TestProjectFile::failedSaveKeepsPreviousFile()
{
    // A file size limit makes the write fail part-way, as a full disk would.
    const QString path = m_dir->filePath(QStringLiteral("Tallowmere.xml"));
    const QByteArray previous = "<!DOCTYPE Tallowmere_Project>\n<TallowmereProject version=\"1.0\"/>\n";
    QVERIFY(writeAll(path, previous));
    // 200 jobs with long paths make the project larger than the 16 KiB limit set below, as the
    // last check confirms.
    for (int i = 0; i < 200; ++i)
        m_vector.append(makeJob(2, 0, QStringLiteral("/some/rather/long/source/path/%1").arg(i), QStringLiteral("/dst")));

    struct rlimit old;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Only the soft limit is lowered, so the old limit can be restored without extra privileges.
    small.rlim_cur = 16 * 1024;
    // Crossing the file size limit raises SIGXFSZ, which ends the process by default. Ignoring it
    // makes the write fail with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    CParameterXML xml;
    QFileInfo info(path);
    const bool saved = xml.saveProject(&m_vector, &info);
    // The limit and the handler are restored before any check, because a failing QVERIFY returns
    // at once and would leave them in place.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!saved);
    QVERIFY(!xml.errorString().isEmpty());
    // The previous file keeps its bytes even though the new write failed part way.
    QCOMPARE(readAll(path), previous);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Tallowmere.xml")});

    // Without the limit the same save goes through.
    QVERIFY(save(m_vector, path));
    // Shows that the project really exceeds the limit, so the failure above came from the limit.
    QVERIFY(readAll(path).size() > 16 * 1024);
}

// Runs every private slot as a test, in declaration order, with init before and cleanup after each
// one.
QTEST_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
