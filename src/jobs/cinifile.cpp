/*
 * Builds and parses the flat preferences XML document. The constructor creates the document and
 * its root. A save appends elements directly under that root with addElement(), then hands the
 * whole document to saveXmlDocument() through saveFile() or save(). A load fills the same document
 * through loadXmlDocument() with a depth limit and checks the root tag. It then copies each known
 * child element into the public value members and skips unknown tags.
 */
#include "cinifile.h"

#include "xmlfile.h"


namespace {

// Root, setting: no file of the program nests deeper.
const int kMaxDepth = 2;

// A flag is true only for exactly "1".
bool readFlag(const QDomElement &e)
{
    return e.attribute(QStringLiteral("bool")) == QLatin1String("1");
}

} // namespace

CIniFile::CIniFile()
    : QObject(nullptr)
    , m_file(new QFile())
    , m_document(new QDomDocument(QStringLiteral("Tallowmere_Preferences")))
{
    // Must match the tag load() checks, or files this class writes would not read back.
    m_root = m_document->createElement(QStringLiteral("TallowmerePreferences"));
    m_document->appendChild(m_root);
}

CIniFile::~CIniFile()
{
    if (m_file->isOpen()) {
        m_file->flush();
        m_file->close();
    }
    delete m_file;
    delete m_document;
}

void CIniFile::setFileName(const QString &path)
{
    m_file->setFileName(path);
}

QDomElement CIniFile::addElement(const QString &tag, const QString &attributeName, const QString &value)
{
    QDomElement e = m_document->createElement(tag);
    if (!attributeName.isEmpty())
        e.setAttribute(attributeName, value);
    // Every element is a direct child of the root, which keeps saved files within kMaxDepth.
    m_root.appendChild(e);
    return e;
}

bool CIniFile::saveFile()
{
    return saveXmlDocument(m_file->fileName(), *m_document, &m_errorString);
}

bool CIniFile::save(QFileInfo *file)
{
    setFileName(file->absoluteFilePath());
    return saveFile();
}

bool CIniFile::openFile()
{
    return loadXmlDocument(m_file, m_document, kMaxDepth,
                           tr("Parse Error at line %1, column %2:\n%3"), &m_errorString);
}

bool CIniFile::load(QFileInfo *file)
{
    setFileName(file->absoluteFilePath());
    if (!openFile())
        return false;

    const QDomElement root = m_document->documentElement();
    // Returns before the tag loop, so no value member has changed yet.
    if (root.tagName() != QLatin1String("TallowmerePreferences")) {
        m_errorString = tr("This is not a Tallowmere preferences file.");
        return false;
    }

    // A repeated single-value tag overwrites the earlier one; recentFile and recentLogFile append,
    // so loading twice into one object repeats their entries.
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == QLatin1String("defaultProjectName"))
            defaultProjectName = e.attribute(QStringLiteral("text"));
        else if (tag == QLatin1String("language"))
            language = e.attribute(QStringLiteral("text"));
        else if (tag == QLatin1String("saveProjectInBundle"))
            saveProjectInBundle = readFlag(e);
        else if (tag == QLatin1String("saveLogFileInBundle"))
            saveLogFileInBundle = readFlag(e);
        else if (tag == QLatin1String("consoleEditorForLogFile"))
            consoleEditorForLogFile = readFlag(e);
        else if (tag == QLatin1String("checkBox_ShowLog"))
            checkBox_ShowLog = readFlag(e);
        else if (tag == QLatin1String("recentFile"))
            recentFile.append(e.attribute(QStringLiteral("text")));
        else if (tag == QLatin1String("recentLogFile"))
            recentLogFile.append(e.attribute(QStringLiteral("text")));
        else if (tag == QLatin1String("spinBox_Priority"))
            spinBox_Priority = e.attribute(QStringLiteral("int")).toInt();
    }
    return true;
}
