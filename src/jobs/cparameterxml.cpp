/*
 * Saves and loads a project's jobs as nested XML: a root with a version attribute, one element per
 * job, and one field element per value below it. A save turns each CJob's widgets and members into
 * field elements through writeJobs() and addElement(), then saveFile() writes the document. A load
 * runs in two stages. readValues() parses the file into plain JobValues and a user filter list.
 * Only if that succeeds does readProject() replace the caller's jobs and the shared
 * CJob::m_userFilterList.
 */
#include "cparameterxml.h"

#include "xmlfile.h"

#include "cjob.h"
#include "pathform.h"


namespace {

// Both must match exactly on read, and the version attribute must be present; a missing version or
// any other text rejects the file.
const char *const kRootTag = "TallowmereProject";
const char *const kVersion = "1.0";

// Root, job, field: no file of the program nests deeper.
const int kMaxDepth = 3;

// Writes "1" or "0", which readOption() reads back as true and false.
QString boolText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// An option reads false only for exactly "0"; anything else, a missing
// attribute included, reads true.
bool readOption(const QDomElement &e)
{
    return e.attribute(QStringLiteral("bool")) != QLatin1String("0");
}

} // namespace

CParameterXML::CParameterXML()
    : QObject(nullptr)
    , m_file(new QFile())
    , m_document(new QDomDocument(QStringLiteral("Tallowmere_Project")))
{
    m_root = m_document->createElement(QLatin1String(kRootTag));
    m_root.setAttribute(QStringLiteral("version"), QLatin1String(kVersion));
    m_document->appendChild(m_root);
}

CParameterXML::~CParameterXML()
{
    delete m_file;
    m_root = QDomElement();
    deleteDocumentLater(m_document);
}

bool CParameterXML::saveProject(QVector<CJob *> *jobs, QFileInfo *file)
{
    // writeJobs() appends to the root without removing earlier jobs, so each object serves one
    // save.
    writeJobs(jobs);
    setFileName(file->absoluteFilePath());
    return saveFile();
}

void CParameterXML::writeJobs(QVector<CJob *> *jobs)
{
    for (int i = 0; i < jobs->size(); ++i) {
        const CJob *job = jobs->at(i);
        // Job elements are numbered from 1 (index 0 gives "Job1"); the reader ignores these names
        // and takes every root child in order.
        QDomElement e = addElement(m_root, QStringLiteral("Job%1").arg(i + 1), QString(), QString());

        const QString intAttr = QStringLiteral("int");
        const QString textAttr = QStringLiteral("text");
        const QString boolAttr = QStringLiteral("bool");

        // Written as 0, 1 or 2; readValues() accepts exactly those three strings.
        addElement(e, QStringLiteral("m_checkBoxeYN"), intAttr,
                   QString::number(int(job->m_checkBoxeYN->checkState())));
        // A type the file gave outside the four goes back as it came, until
        // the user chooses one.
        const int type = job->m_comboBoxBackupType->currentIndex();
        // With no index and no stored text the element has no attribute, which reads back as
        // unknown with nothing stored, so all three cases round-trip.
        if (type >= 0)
            addElement(e, QStringLiteral("m_comboBoxBackupType"), intAttr, QString::number(type));
        else if (job->m_typeAsRead)
            addElement(e, QStringLiteral("m_comboBoxBackupType"), intAttr, *job->m_typeAsRead);
        else
            addElement(e, QStringLiteral("m_comboBoxBackupType"), QString(), QString());
        // Paths are saved as the labels show them, not as their tool tips hold them.
        addElement(e, QStringLiteral("m_labelWhatToBackup"), textAttr, job->m_labelWhatToBackup->text());
        addElement(e, QStringLiteral("m_labelWhereToBackup"), textAttr, job->m_labelWhereToBackup->text());
        addElement(e, QStringLiteral("m_checkBox_UpdatePermissions"), boolAttr,
                   boolText(job->m_checkBox_UpdatePermissions));
        addElement(e, QStringLiteral("m_checkBox_UpdateMissingDirectories"), boolAttr,
                   boolText(job->m_checkBox_UpdateMissingDirectories));
        addElement(e, QStringLiteral("m_checkBox_UpdateMissingfiles"), boolAttr,
                   boolText(job->m_checkBox_UpdateMissingfiles));
        addElement(e, QStringLiteral("m_checkBox_DeleteDirectories"), boolAttr,
                   boolText(job->m_checkBox_DeleteDirectories));
        addElement(e, QStringLiteral("m_checkBox_DeleteFiles"), boolAttr,
                   boolText(job->m_checkBox_DeleteFiles));
        addElement(e, QStringLiteral("m_checkBox_Archive"), boolAttr,
                   boolText(job->m_checkBox_Archive));
        addElement(e, QStringLiteral("m_checkBox_UpdateOnFileSize"), boolAttr,
                   boolText(job->m_checkBox_UpdateOnFileSize));
        addElement(e, QStringLiteral("m_checkBox_UpdateOnModifiedDate"), boolAttr,
                   boolText(job->m_checkBox_UpdateOnModifiedDate));
        addElement(e, QStringLiteral("m_spinBox_DeltaSecond"), intAttr,
                   QString::number(job->m_spinBox_DeltaSecond));

        // The user filter list belongs to the program; it is kept in the
        // first job element.
        if (i == 0) {
            // With no jobs this branch never runs, so an empty project saves no user filters and
            // reading it back clears the list.
            for (const QString &pattern : std::as_const(CJob::m_userFilterList))
                addElement(e, QStringLiteral("m_userFilterList"), textAttr, pattern);
        }
        for (const QString &pattern : job->m_excludeDir)
            addElement(e, QStringLiteral("m_excludeDir"), textAttr, pattern);
        for (const QString &pattern : job->m_excludeFiles)
            addElement(e, QStringLiteral("m_excludeFiles"), textAttr, pattern);
    }
}

QDomElement CParameterXML::addElement(QDomElement parent, const QString &tag,
                                      const QString &attributeName, const QString &value)
{
    QDomElement e = m_document->createElement(tag);
    // An empty attribute name leaves the element bare; writeJobs() uses this for job elements and
    // for a type with nothing to write.
    if (!attributeName.isEmpty())
        e.setAttribute(attributeName, value);
    parent.appendChild(e);
    return e;
}

void CParameterXML::setFileName(const QString &path)
{
    m_file->setFileName(path);
}

bool CParameterXML::saveFile()
{
    return saveXmlDocument(m_file->fileName(), *m_document, &m_errorString, &m_digest);
}

bool CParameterXML::openFile()
{
    return loadXmlDocument(m_file, m_document, kMaxDepth,
                           tr("Parse Error at line %1, column %2:\n%3"), &m_errorString, &m_digest);
}

bool CParameterXML::readProject(QVector<CJob *> *jobs, QFileInfo *file)
{
    // Parsing into plain values first means a failed read leaves the caller's jobs and the user
    // filter list as they were.
    QVector<JobValues> values;
    QStringList userFilters;
    if (!readValues(&values, &userFilters, file))
        return false;

    // From here on the file is accepted: the old jobs leave the project.
    for (CJob *job : std::as_const(*jobs))
        job->deleteLater();
    // The vector is cleared at once even though the old jobs are deleted later; the caller no
    // longer reaches them through it.
    jobs->clear();
    jobs->reserve(values.size());
    for (const JobValues &v : std::as_const(values)) {
        CJob *job = new CJob();
        job->setValues(v);
        jobs->append(job);
    }
    CJob::m_userFilterList = userFilters;
    return true;
}

bool CParameterXML::readValues(QVector<JobValues> *jobs, QStringList *userFilters, QFileInfo *file)
{
    setFileName(file->absoluteFilePath());
    if (!openFile())
        return false;

    const QDomElement root = m_document->documentElement();
    if (root.tagName() != QLatin1String(kRootTag)
        || !root.hasAttribute(QStringLiteral("version"))
        || root.attribute(QStringLiteral("version")) != QLatin1String(kVersion)) {
        m_errorString = tr("This is not a Tallowmere project file.");
        // Clears the digest so a file rejected here leaves none behind.
        m_digest.clear();
        return false;
    }

    // Outputs are cleared only once the file is accepted; an earlier failure leaves them
    // untouched.
    jobs->clear();
    userFilters->clear();
    // Every child element of the root becomes a job whatever its tag, so a stray element adds a
    // job with default values.
    for (QDomElement jobElement = root.firstChildElement(); !jobElement.isNull();
         jobElement = jobElement.nextSiblingElement()) {
        jobs->append(JobValues());
        JobValues &job = jobs->last();

        for (QDomElement e = jobElement.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QString tag = e.tagName();
            if (tag == QLatin1String("m_checkBoxeYN")) {
                const QString v = e.attribute(QStringLiteral("int"));
                // Any other text, a missing attribute included, leaves the default check state.
                if (v == QLatin1String("0"))
                    job.checkState = Qt::Unchecked;
                else if (v == QLatin1String("1"))
                    job.checkState = Qt::PartiallyChecked;
                else if (v == QLatin1String("2"))
                    job.checkState = Qt::Checked;
            } else if (tag == QLatin1String("m_comboBoxBackupType")) {
                // Anything but a whole number from 0 to 3 leaves the box
                // empty and the engine skips the job; it never becomes Mirror.
                bool isNumber = false;
                // Examples: "2" gives type 2 with nothing stored; "7" or "x" gives -1 and keeps
                // the text for saving; no attribute gives -1 with nothing stored.
                const int type = e.attribute(QStringLiteral("int")).toInt(&isNumber);
                const bool known = isNumber && type >= 0 && type < JobValues::TypeCount;
                job.type = known ? type : -1;
                if (known)
                    job.typeAsRead.reset();
                else if (e.hasAttribute(QStringLiteral("int")))
                    job.typeAsRead = e.attribute(QStringLiteral("int"));
                else
                    job.typeAsRead.reset();
            } else if (tag == QLatin1String("m_labelWhatToBackup")) {
                job.whatToBackup = e.attribute(QStringLiteral("text"));
            } else if (tag == QLatin1String("m_labelWhereToBackup")) {
                job.whereToBackup = e.attribute(QStringLiteral("text"));
            } else if (tag == QLatin1String("m_checkBox_UpdatePermissions")) {
                job.updatePermissions = readOption(e);
            } else if (tag == QLatin1String("m_checkBox_UpdateMissingDirectories")) {
                job.updateMissingDirectories = readOption(e);
            } else if (tag == QLatin1String("m_checkBox_UpdateMissingfiles")) {
                job.updateMissingfiles = readOption(e);
            } else if (tag == QLatin1String("m_checkBox_DeleteDirectories")) {
                job.deleteDirectories = readOption(e);
            } else if (tag == QLatin1String("m_checkBox_DeleteFiles")) {
                job.deleteFiles = readOption(e);
            } else if (tag == QLatin1String("m_checkBox_Archive")) {
                job.archive = readOption(e);
            } else if (tag == QLatin1String("m_checkBox_UpdateOnFileSize")) {
                job.updateOnFileSize = readOption(e);
            } else if (tag == QLatin1String("m_checkBox_UpdateOnModifiedDate")) {
                job.updateOnModifiedDate = readOption(e);
            } else if (tag == QLatin1String("m_spinBox_DeltaSecond")) {
                // Text that is not a whole number reads as 0, since QString::toInt() returns 0 on
                // failure.
                job.deltaSecond = e.attribute(QStringLiteral("int")).toInt();
            } else if (tag == QLatin1String("m_userFilterList")) {
                // User filters are gathered from every job element into one list, not only from
                // the first.
                userFilters->append(e.attribute(QStringLiteral("text")));
            } else if (tag == QLatin1String("m_excludeDir")) {
                job.excludeDir.append(e.attribute(QStringLiteral("text")));
            } else if (tag == QLatin1String("m_excludeFiles")) {
                job.excludeFiles.append(e.attribute(QStringLiteral("text")));
            }
        }
    }
    return true;
}
