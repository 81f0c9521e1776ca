#include "xmlfile.h"

#include <QCryptographicHash>

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QSaveFile>
#include <QThreadPool>
#include <QXmlStreamReader>

#include "pathform.h"

namespace {

// The line of text (1-based) without its line end; empty past the end.
QString lineOf(const QString &text, int line)
{
    return text.section(QLatin1Char('\n'), line - 1, line - 1);
}

// The element after `e` in the order a reader meets them; null after the
// last one.
QDomElement nextInOrder(const QDomElement &e)
{
    const QDomElement child = e.firstChildElement();
    if (!child.isNull())
        return child;
    for (QDomNode up = e; up.isElement(); up = up.parentNode()) {
        const QDomElement sibling = up.nextSiblingElement();
        if (!sibling.isNull())
            return sibling;
    }
    return QDomElement();
}

// True when the element read holds the same name and attributes, with the
// same values, as the element of the document.
bool sameElement(const QXmlStreamReader &reader, const QDomElement &element)
{
    if (element.isNull() || reader.name() != element.tagName())
        return false;
    const QXmlStreamAttributes attributes = reader.attributes();
    const QDomNamedNodeMap held = element.attributes();
    if (attributes.size() != held.count())
        return false;
    // Elements of a project hold one attribute at most: it is compared
    // without a look-up by name.
    if (attributes.size() == 1) {
        const QDomNode node = held.item(0);
        return node.nodeName() == attributes.at(0).qualifiedName() && node.nodeValue() == attributes.at(0).value();
    }
    for (const QXmlStreamAttribute &a : attributes) {
        const QDomNode node = held.namedItem(a.qualifiedName().toString());
        if (node.isNull() || node.nodeValue() != a.value())
            return false;
    }
    return true;
}

// Why `bytes`, the text of `document` about to be written, would not read
// back as that document; empty when it would. Every element must come back
// with its name, its attributes and their values, in order, and no text
// where the document has none.
QString readBackProblem(const QDomDocument &document, const QString &text, const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    QDomElement next = document.documentElement();
    bool same = true;
    while (same && !reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            same = sameElement(reader, next);
            next = nextInOrder(next);
            break;
        case QXmlStreamReader::Characters:
            same = reader.isWhitespace();
            break;
        default:
            break;
        }
    }
    if (same && !reader.hasError() && next.isNull())
        return QString();
    const int line = int(reader.lineNumber());
    return QCoreApplication::translate(
               "XmlFile", "Line %1 of the text to be written would not read back:\n%2\n"
                          "A name or a filter probably holds a character that the file cannot keep. "
                          "The previous file is kept.")
        .arg(line)
        .arg(PathForm::visible(lineOf(text, line).trimmed()));
}

// True when data nests its elements more than maxDepth levels deep; *line
// and *column then tell where. Reading stops there, so a hostile file costs
// no more than its first levels.
bool nestsTooDeep(const QByteArray &data, int maxDepth, int *line, int *column)
{
    QXmlStreamReader reader(data);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > maxDepth) {
                *line = int(reader.lineNumber());
                *column = int(reader.columnNumber());
                return true;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // Other faults are left to the document's own parser, which reports them.
    return false;
}

// One thread frees the documents, one after the other.
Q_GLOBAL_STATIC(QThreadPool, documentDeleter)

} // namespace

void deleteDocumentLater(QDomDocument *document)
{
    documentDeleter()->setMaxThreadCount(1);
    documentDeleter()->start([document] { delete document; });
}

QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QByteArray();
    return hash.result();
}

bool saveXmlDocument(const QString &path, const QDomDocument &document, QString *errorString,
                     QByteArray *digest)
{
    errorString->clear();
    const QString text = document.toString(1);
    const QByteArray bytes = text.toUtf8();
    *errorString = readBackProblem(document, text, bytes);
    if (!errorString->isEmpty())
        return false;

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        *errorString = out.errorString();
        return false;
    }
    if (out.write(bytes) != bytes.size()) {
        *errorString = out.errorString();
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        *errorString = out.errorString();
        return false;
    }
    if (digest)
        *digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return true;
}

bool loadXmlDocument(QFile *file, QDomDocument *document, int maxDepth,
                     const QString &parseErrorFormat, QString *errorString, QByteArray *digest)
{
    errorString->clear();
    if (!file->open(QIODevice::ReadOnly)) {
        *errorString = file->errorString();
        return false;
    }
    const QByteArray data = file->readAll();
    QString message;
    int line = 0;
    int column = 0;
    if (nestsTooDeep(data, maxDepth, &line, &column)) {
        message = QCoreApplication::translate("XmlFile", "Elements are nested more than %1 levels deep.")
                      .arg(maxDepth);
    } else if (document->setContent(data, false, &message, &line, &column)) {
        if (digest)
            *digest = QCryptographicHash::hash(data, QCryptographicHash::Sha256);
        return true;
    }
    *errorString = parseErrorFormat.arg(line).arg(column).arg(message);
    file->close();
    return false;
}
