#include "xmlfile.h"

#include <QCryptographicHash>

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>

#include "pathform.h"

namespace {

// The line of text (1-based) without its line end; empty past the end.
QString lineOf(const QString &text, int line)
{
    return text.section(QLatin1Char('\n'), line - 1, line - 1);
}

// Why text, about to be written, would not read back as itself; empty when
// it would. The check parses the bytes that would be written.
QString readBackProblem(const QString &text, const QByteArray &bytes)
{
    QDomDocument parsed;
    QString message;
    int line = 0;
    int column = 0;
    if (parsed.setContent(bytes, false, &message, &line, &column)) {
        const QString again = parsed.toString(1);
        if (again == text)
            return QString();
        const QStringList want = text.split(QLatin1Char('\n'));
        const QStringList got = again.split(QLatin1Char('\n'));
        line = 1;
        while (line <= want.size() && line <= got.size() && want.at(line - 1) == got.at(line - 1))
            ++line;
    }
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

} // namespace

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
    *errorString = readBackProblem(text, bytes);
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
