#include "xmlfile.h"

#include <QDomDocument>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

bool saveXmlDocument(const QString &path, const QDomDocument &document, QString *errorString)
{
    errorString->clear();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        *errorString = out.errorString();
        return false;
    }
    QTextStream stream(&out);
    stream.setEncoding(QStringConverter::Utf8);
    stream << document.toString(1);
    stream.flush();
    if (stream.status() != QTextStream::Ok) {
        *errorString = out.errorString();
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        *errorString = out.errorString();
        return false;
    }
    return true;
}

bool loadXmlDocument(QFile *file, QDomDocument *document, const QString &parseErrorFormat,
                     QString *errorString)
{
    errorString->clear();
    if (!file->open(QIODevice::ReadOnly)) {
        *errorString = file->errorString();
        return false;
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!document->setContent(file, false, &message, &line, &column)) {
        *errorString = parseErrorFormat.arg(line).arg(column).arg(message);
        file->close();
        return false;
    }
    return true;
}
