#ifndef XMLFILE_H
#define XMLFILE_H

#include <QByteArray>
#include <QString>

class QDomDocument;
class QFile;

// Writes document to path as UTF-8 text indented by one space per level.
// The text is parsed again before anything is written: text that would not
// read back as the same document (a value holding a control character, say)
// is not written at all. The new file is written whole beside the old one
// and then renamed over it, so a failed write (a full disk, say) leaves the
// previous file as it was. On failure returns false and puts the reason into
// *errorString.
// When `digest` is given, it receives the digest of the bytes written.
bool saveXmlDocument(const QString &path, const QDomDocument &document, QString *errorString,
                     QByteArray *digest = nullptr);

// Opens file for reading and parses it into document. Elements nested more
// than maxDepth levels deep (the root is level 1) are refused before the
// document is built. On failure returns false and puts the reason into
// *errorString: the file's own error, or for a parse error parseErrorFormat
// filled with the line (%1), the column (%2) and the parser's message (%3).
// A file that fails to parse is closed again.
// When `digest` is given, it receives the digest of the bytes read.
bool loadXmlDocument(QFile *file, QDomDocument *document, int maxDepth,
                     const QString &parseErrorFormat, QString *errorString,
                     QByteArray *digest = nullptr);

// Deletes document on a thread of its own: freeing the nodes of a large
// project (150,000 of them for 10,000 jobs) takes longer than reading them,
// and the window has no need to wait for it. Nothing else may hold a node of
// the document any more. The threads are waited for when the program ends.
void deleteDocumentLater(QDomDocument *document);

// The digest of a file's bytes as saveXmlDocument and loadXmlDocument give
// it; empty when the file cannot be read.
QByteArray fileDigest(const QString &path);

#endif
