/*
 * Checks with Qt Test that the embedded images and compiled catalogues exist and load, and that
 * the French and Czech translation sources keep what the program relies on. readTs flattens a .ts
 * file into one TsMessage per translation and per plural form. Most tests run once per language
 * through languages_data, compare each source with its translation by regular expressions, and
 * gather every fault into one failure message. Other tests load the compiled .qm files from
 * resources through QTranslator. The last test writes a log under one installed catalogue and
 * reduces it with logErrorsOnly under another.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QResource>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

#include "logerrors.h"
#include "testsupport.h"

// The embedded resources and the translation catalogues: every resource is
// there, the catalogues load, and the French and Czech sources keep the rules
// the program depends on (type words, log line starts, markers, HTML).

namespace {

// One row of a .ts file: a plain message, or one plural form of a message with a number, with the
// fields of its message copied in.
struct TsMessage
{
    QString context;
    QString source;
    QString translation;
    QString type; // "", "unfinished", "vanished", "obsolete"
    // Stays -1 for a message without numerusform children.
    int form = -1; // the plural form of a message with a number, from 0
};

// Streams the XML once. A "name" element sets the context for every later message, a message start
// resets the current row, and a message end appends it. Sets *error only on failure and still
// returns the rows read so far, so error must not be null.
QList<TsMessage> readTs(const QString &path, QString *error)
{
    QList<TsMessage> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    TsMessage current;
    while (!xml.atEnd()) {
        xml.readNext();
        // Only the end of a message matters among non-start tokens; the row is appended with
        // whatever fields were filled, so a message without translation has empty translation and
        // form -1.
        if (!xml.isStartElement()) {
            if (xml.isEndElement() && xml.name() == QLatin1String("message"))
                messages << current;
            continue;
        }
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            current = TsMessage();
            current.context = context;
        } else if (xml.name() == QLatin1String("source")) {
            current.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            current.type = xml.attributes().value(QLatin1String("type")).toString();
            // A message with a number holds one form per plural: each is
            // checked as a translation of its own.
            QString text;
            QStringList forms;
            // The loop ends on the translation's own end element; after readElementText the reader
            // stands on a numerusform end, so the loop goes on.
            while (!xml.atEnd() && !(xml.isEndElement() && xml.name() == QLatin1String("translation"))) {
                xml.readNext();
                // Text between numerusform elements also lands here, but text is used only when
                // there are no forms.
                if (xml.isCharacters())
                    text += xml.text();
                else if (xml.isStartElement() && xml.name() == QLatin1String("numerusform"))
                    forms << xml.readElementText();
            }
            // All forms but the last become rows now; the last stays in current and is appended at
            // the message end. For three forms, forms 0 and 1 are appended here and form 2 at the
            // end.
            for (int k = 0; k + 1 < forms.size(); ++k) {
                TsMessage form = current;
                form.translation = forms.at(k);
                form.form = k;
                messages << form;
            }
            // Without forms the plain text is the translation and form becomes -1.
            current.translation = forms.isEmpty() ? text : forms.last();
            current.form = int(forms.size()) - 1;
        }
    }
    // After an error atEnd is true, so the loop above has already stopped.
    if (xml.hasError())
        *error = xml.errorString();
    return messages;
}

QString tsPath(const QString &lang)
{
    // The directory comes from the TALLOWMERE_TS_DIR macro, pasted as a string literal; "fr" gives
    // ".../Tallowmere_fr.ts".
    return QStringLiteral(TALLOWMERE_TS_DIR "/Tallowmere_%1.ts").arg(lang);
}

// Returns the run of whitespace at the start, e.g. "  Next " gives "  "; an empty string gives "".
QString leadingBlanks(const QString &s)
{
    int i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return s.left(i);
}

// Returns the run of whitespace at the end, e.g. "Name : \n" gives " \n".
QString trailingBlanks(const QString &s)
{
    int i = s.size();
    while (i > 0 && s.at(i - 1).isSpace())
        --i;
    return s.mid(i);
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Sorted so that order doesn't count but number does: "%2 of %1" and "%1 of %2" both give ["%1",
// "%2"], while a doubled marker stays doubled.
QStringList allMatches(const QRegularExpression &re, const QString &text)
{
    QStringList found;
    for (auto it = re.globalMatch(text); it.hasNext();)
        found << it.next().captured(0);
    return sorted(found);
}

const QStringList TypeWords = {"Mirror", "Synchro", "Clean", "Move"};

// The contexts that write log lines, and the line starts by which the log
// viewer's error view recognises the lines it keeps.
const QStringList LogContexts = {"CUtil", "CProcess", "CLogFile"};
// Looked up as sources in the DialogLog context, not used as literal text.
const QStringList ErrorViewPrefixes = {
    "Begin of", "Time stamp", "WhatDir", "Backup type", "WhereDir", "End of",
    "As the Y/N checkbox", "Error :", "Error while ",
    "Due to the previous error, the following file has not been deleted : "};

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function.
    void init() { failOnAnyWarning(); }
    void resourcePaths_data();
    void resourcePaths();
    void translationFolderHoldsTheFourCatalogues();
    void toolkitCataloguesLoad_data();
    void toolkitCataloguesLoad();

    void languages_data();
    void programCatalogueMatchesItsSource_data() { languages_data(); }
    void programCatalogueMatchesItsSource();
    void bothCataloguesHoldTheSameMessages();
    void noUnfinishedMessage_data() { languages_data(); }
    void noUnfinishedMessage();
    void markersAndBlanksKept_data() { languages_data(); }
    void markersAndBlanksKept();
    void punctuationKeptWithItsSentence_data() { languages_data(); }
    void punctuationKeptWithItsSentence();
    void htmlStaysValid_data() { languages_data(); }
    void htmlStaysValid();
    void typeWordsAlike_data() { languages_data(); }
    void typeWordsAlike();
    void errorPrefixesMatchTheLogLines_data() { languages_data(); }
    void errorPrefixesMatchTheLogLines();
    void typeWordsInSentences_data() { languages_data(); }
    void typeWordsInSentences();
    void shortcutKeysTranslateToThemselves_data() { languages_data(); }
    void shortcutKeysTranslateToThemselves();
    void fileDialogPatternsKept_data() { languages_data(); }
    void fileDialogPatternsKept();
    void errorViewOfATranslatedLog_data();
    void errorViewOfATranslatedLog();

private:
    // Reports a read problem as a warning and returns whatever rows were read.
    QList<TsMessage> load(const QString &lang);
};

QList<TsMessage> TestTranslations::load(const QString &lang)
{
    QString error;
    const QList<TsMessage> messages = readTs(tsPath(lang), &error);
    if (!error.isEmpty())
        qWarning("%s: %s", qPrintable(tsPath(lang)), qPrintable(error));
    return messages;
}

void TestTranslations::resourcePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("compressed");
    // Image rows expect no compression; the row name is the path itself.
    for (const char *p : {":/images/tallowmere.jpg", ":/images/tallowmereSplash.png",
                          ":/images/tallowmereSplash.jpg", ":/images/tallowmere.ico",
                          ":/images/tallowmere.icns"})
        QTest::newRow(p) << QString::fromLatin1(p) << false;
    // The compiled catalogue rows expect zlib compression.
    for (const char *p : {":/translations/Tallowmere_fr.qm", ":/translations/Tallowmere_cs.qm",
                          ":/translations/qt_fr.qm", ":/translations/qt_cs.qm"})
        QTest::newRow(p) << QString::fromLatin1(p) << true;
}

void TestTranslations::resourcePaths()
{
    QFETCH(QString, path);
    QFETCH(bool, compressed);
    QVERIFY(QFile::exists(path));
    const QResource resource(path);
    QVERIFY(resource.isValid());
    QVERIFY(resource.size() > 0);
    QCOMPARE(resource.compressionAlgorithm(),
             compressed ? QResource::ZlibCompression : QResource::NoCompression);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Reading through QFile yields the uncompressed bytes, so this also checks that compressed
    // data unpacks.
    QVERIFY(!file.readAll().isEmpty());
}

void TestTranslations::translationFolderHoldsTheFourCatalogues()
{
    // An exact comparison, so an extra file in the folder fails as much as a missing one.
    QCOMPARE(sorted(QDir(QStringLiteral(":/translations")).entryList(QDir::Files)),
             sorted({"Tallowmere_fr.qm", "Tallowmere_cs.qm", "qt_fr.qm", "qt_cs.qm"}));
}

void TestTranslations::toolkitCataloguesLoad_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("fr") << "qt_fr.qm" << "&Oui" << "Annuler";
    QTest::newRow("cs") << "qt_cs.qm" << "&Ano" << "Zrušit";
}

void TestTranslations::toolkitCataloguesLoad()
{
    QFETCH(QString, file);
    QFETCH(QString, yes);
    QFETCH(QString, cancel);
    QTranslator translator;
    QVERIFY(translator.load(file, QStringLiteral(":/translations")));
    QVERIFY(!translator.isEmpty());
    // The message box buttons take their texts from this context.
    QCOMPARE(translator.translate("QPlatformTheme", "&Yes"), yes);
    QCOMPARE(translator.translate("QPlatformTheme", "Cancel"), cancel);
}

void TestTranslations::languages_data()
{
    QTest::addColumn<QString>("lang");
    QTest::newRow("fr") << "fr";
    QTest::newRow("cs") << "cs";
}

void TestTranslations::programCatalogueMatchesItsSource()
{
    QFETCH(QString, lang);
    QTranslator translator;
    // The compiled catalogue must give, for each finished message, the same text as its source
    // file.
    QVERIFY(translator.load(QStringLiteral("Tallowmere_%1.qm").arg(lang), QStringLiteral(":/translations")));
    QVERIFY(!translator.isEmpty());
    const QList<TsMessage> messages = load(lang);
    QVERIFY(!messages.isEmpty());
    // A number that picks each plural form: French 1 and 2; Czech 1, 2 and 5.
    const QList<int> plurals = lang == QLatin1String("cs") ? QList<int>{1, 2, 5} : QList<int>{1, 2};
    for (const TsMessage &m : messages) {
        // Only finished messages are compared; any type attribute skips the row.
        if (!m.type.isEmpty())
            continue;
        // Plural form k is reached by asking with plurals[k]; Czech form 2 is asked with n = 5. A
        // form past the list fails.
        if (m.form >= 0) {
            QVERIFY2(m.form < plurals.size(), qPrintable(m.context + ": " + m.source));
            const int n = plurals.at(m.form);
            const QString t =
                translator.translate(m.context.toUtf8().constData(), m.source.toUtf8().constData(), nullptr, n);
            QVERIFY2(t == m.translation, qPrintable(m.context + ": " + m.source + " with " + QString::number(n)));
            continue;
        }
        const QString t = translator.translate(m.context.toUtf8().constData(), m.source.toUtf8().constData());
        QVERIFY2(t == m.translation, qPrintable(m.context + ": " + m.source));
    }
}

void TestTranslations::bothCataloguesHoldTheSameMessages()
{
    // One key per message: form -1 keeps plain messages and form 0 stands for a plural message
    // once. The QChar(0) separator keeps "A"+"BC" apart from "AB"+"C".
    auto keys = [this](const QString &lang) {
        QStringList k;
        for (const TsMessage &m : load(lang))
            if (m.form <= 0)
                k << m.context + QChar(0) + m.source;
        return sorted(k);
    };
    const QStringList fr = keys(QStringLiteral("fr"));
    QVERIFY(!fr.isEmpty());
    // Messages of every type take part, so a vanished message left in one catalogue only fails
    // here.
    QCOMPARE(keys(QStringLiteral("cs")), fr);
}

void TestTranslations::noUnfinishedMessage()
{
    QFETCH(QString, lang);
    const QList<TsMessage> messages = load(lang);
    QVERIFY(!messages.isEmpty());
    QStringList unfinished;
    for (const TsMessage &m : messages)
        if (!m.type.isEmpty() || (m.translation.isEmpty() && !m.source.isEmpty()))
            unfinished << m.context + ": " + m.source;
    QVERIFY2(unfinished.isEmpty(), qPrintable(unfinished.join('\n')));
}

void TestTranslations::markersAndBlanksKept()
{
    QFETCH(QString, lang);
    // "%10" counts as one marker, not as "%1" followed by "0".
    const QRegularExpression marker(QStringLiteral("%\\d+"));
    QStringList faults;
    for (const TsMessage &m : load(lang)) {
        // Empty translations are left to noUnfinishedMessage.
        if (m.translation.isEmpty())
            continue;
        const QString where = m.context + ": \"" + m.source + "\"";
        if (allMatches(marker, m.source) != allMatches(marker, m.translation))
            faults << "markers differ in " + where;
        if (leadingBlanks(m.source) != leadingBlanks(m.translation))
            faults << "leading blanks differ in " + where;
        if (trailingBlanks(m.source) != trailingBlanks(m.translation))
            faults << "trailing blanks differ in " + where;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void TestTranslations::punctuationKeptWithItsSentence()
{
    // A message box wraps at spaces: the space before "?", ":" and "!" of a
    // message is a no-break one, so the mark never stands alone on a line.
    // Log lines keep their ordinary space, as do the filter help's lists of
    // characters and patterns, and the job label's format.
    QFETCH(QString, lang);
    // Only these contexts are held to the no-break rule.
    const QStringList contexts = {"MainWindow", "CIniFile", "CParameterXML", "XmlFile"};
    const QStringList logLines = {"Name of this file log : ", "Tallowmere project : \n", "Job #%1 : %2"};
    // An ordinary space before the mark fails; a no-break space (U+00A0) does not match " ".
    const QRegularExpression spaced(QStringLiteral(" [?:!]"));
    QStringList faults;
    int kept = 0;
    for (const TsMessage &m : load(lang)) {
        // Lines of the filter help's lists start with "1) " or "2) " and are skipped with the log
        // lines.
        if (!contexts.contains(m.context) || logLines.contains(m.source) || m.source.startsWith(QLatin1String("1) "))
            || m.source.startsWith(QLatin1String("2) ")))
            continue;
        if (m.translation.contains(spaced))
            faults << m.context + ": \"" + m.translation + "\"";
        // Counts no-break spaces over the checked messages; more than 20 are needed, so the rule
        // cannot pass just by having no spaces at all.
        kept += int(m.translation.count(QChar(0x00a0)));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    QVERIFY(kept > 20);
}

void TestTranslations::htmlStaysValid()
{
    // The About pieces and any rich text keep their tags and their character
    // references, and bring no stray "&" or "<" of their own.
    QFETCH(QString, lang);
    // Matches "<b>", "</a>" or "<!DOCTYPE ...>": "<" then a letter, "/" or "!", up to ">" with no
    // bracket inside.
    const QRegularExpression tag(QStringLiteral("<[A-Za-z/!][^<>]*>"));
    // Matches references such as "&amp;", "&#169;" or "&#xA9;".
    const QRegularExpression entity(QStringLiteral("&(#x[0-9A-Fa-f]+|#[0-9]+|[A-Za-z][A-Za-z0-9]*);"));
    // An "&" that starts no reference, e.g. the one in "R&D", where no ";" closes the name.
    const QRegularExpression bareAmp(QStringLiteral("&(?!(#x[0-9A-Fa-f]+|#[0-9]+|[A-Za-z][A-Za-z0-9]*);)"));
    QStringList faults;
    int html = 0;
    for (const TsMessage &m : load(lang)) {
        // Every DialogAbout message counts as rich text, plus any message whose source holds a
        // tag.
        const bool rich = m.context == QLatin1String("DialogAbout") || m.source.contains(tag);
        if (!rich || m.translation.isEmpty())
            continue;
        ++html;
        const QString where = m.context + ": \"" + m.source + "\"";
        if (allMatches(tag, m.source) != allMatches(tag, m.translation))
            faults << "tags differ in " + where;
        if (allMatches(entity, m.source) != allMatches(entity, m.translation))
            faults << "character references differ in " + where;
        if (m.translation.contains(bareAmp))
            faults << "bare & in " + where;
        // Whatever "<" or ">" is left after removing the tags is stray, e.g. "a < b".
        if (QString(m.translation).remove(tag).contains(QRegularExpression(QStringLiteral("[<>]"))))
            faults << "stray angle bracket in " + where;
    }
    // At least one rich message must be seen, so the loop cannot pass by checking nothing.
    QVERIFY(html > 0);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void TestTranslations::typeWordsAlike()
{
    // The engine recognises a job's type by comparing the type box's text
    // with its own translation: each type word must translate alike in every
    // context that holds it.
    QFETCH(QString, lang);
    const QList<TsMessage> messages = load(lang);
    for (const QString &word : TypeWords) {
        // Keyed by context; if a context holds the word twice, the later row wins.
        QMap<QString, QString> byContext;
        for (const TsMessage &m : messages)
            if (m.source == word)
                byContext.insert(m.context, m.translation);
        for (const char *context : {"CJob", "CUtil", "MainWindow"})
            QVERIFY2(byContext.contains(QLatin1String(context)), qPrintable(word + " missing in " + context));
        // QMap is sorted by key, so first() is the alphabetically smallest context, e.g. "CJob";
        // every other context must match it.
        const QString first = byContext.first();
        QVERIFY(!first.isEmpty());
        for (auto it = byContext.cbegin(); it != byContext.cend(); ++it)
            QVERIFY2(it.value() == first, qPrintable(word + " in " + it.key() + ": " + it.value() + " vs " + first));
    }
}

void TestTranslations::errorPrefixesMatchTheLogLines()
{
    QFETCH(QString, lang);
    const QList<TsMessage> messages = load(lang);
    // Maps each English start to its DialogLog translation.
    QMap<QString, QString> prefix;
    for (const TsMessage &m : messages)
        if (m.context == QLatin1String("DialogLog") && ErrorViewPrefixes.contains(m.source))
            prefix.insert(m.source, m.translation);
    // Fails if any start lacks a DialogLog message; repeated rows for one start collapse into one
    // entry.
    QCOMPARE(prefix.size(), ErrorViewPrefixes.size());

    QStringList faults;
    QMap<QString, int> uses;
    for (const TsMessage &m : messages) {
        if (!LogContexts.contains(m.context))
            continue;
        for (auto it = prefix.cbegin(); it != prefix.cend(); ++it) {
            // Both directions count. Source "Error while copying : " starts with "Error while ",
            // so its translation must start with that start's translation, and a translation may
            // not take a start its source lacks.
            const bool sourceStarts = m.source.startsWith(it.key(), Qt::CaseInsensitive);
            const bool translationStarts = m.translation.startsWith(it.value(), Qt::CaseInsensitive);
            if (sourceStarts)
                ++uses[it.key()];
            if (sourceStarts != translationStarts)
                faults << QStringLiteral("%1: \"%2\" -> \"%3\" against \"%4\" -> \"%5\"")
                              .arg(m.context, m.source, m.translation, it.key(), it.value());
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    // Every start of the error view is the start of some log line.
    for (const QString &p : ErrorViewPrefixes)
        QVERIFY2(uses.value(p) > 0, qPrintable("no log line starts with " + p));
}

void TestTranslations::typeWordsInSentences()
{
    // Where a text names a type ("Mirror, Synchro or Move job", the type
    // tips, the Job menu), it names it with the same word as the type box.
    QFETCH(QString, lang);
    const QList<TsMessage> messages = load(lang);
    QMap<QString, QString> word;
    // The CJob translations are the type box's words against which other messages are checked.
    for (const TsMessage &m : messages)
        if (m.context == QLatin1String("CJob") && TypeWords.contains(m.source))
            word.insert(m.source, m.translation);
    QCOMPARE(word.size(), TypeWords.size());
    QStringList faults;
    for (const TsMessage &m : messages) {
        for (auto it = word.cbegin(); it != word.cend(); ++it) {
            // Word boundaries keep "Mirrored" from matching "Mirror"; the match is case-sensitive,
            // so "mirror" is not checked.
            const QRegularExpression named(QStringLiteral("\\b%1\\b").arg(it.key()));
            // The translated word may stand anywhere in the translation, but with the same case.
            if (m.source.contains(named) && !m.translation.contains(it.value()))
                faults << QStringLiteral("%1: \"%2\" -> \"%3\" lacks \"%4\"")
                              .arg(m.context, m.source, m.translation, it.value());
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void TestTranslations::shortcutKeysTranslateToThemselves()
{
    // A key text that a translation changed would change the shortcut.
    QFETCH(QString, lang);
    // Matches a whole source such as "Ctrl+S" or "Ctrl+Shift+Q"; the option makes "alt" match
    // "Alt" too.
    const QRegularExpression keyText(QStringLiteral("^((Ctrl|alt|Shift|Meta)\\+)+\\S+$"),
                                     QRegularExpression::CaseInsensitiveOption);
    int keys = 0;
    for (const TsMessage &m : load(lang)) {
        if (!m.source.contains(keyText))
            continue;
        ++keys;
        QVERIFY2(m.translation == m.source, qPrintable(m.context + ": " + m.source + " -> " + m.translation));
    }
    // Fewer than 17 key texts found fails, so catalogues cannot pass by losing them.
    QVERIFY(keys >= 17);
}

void TestTranslations::fileDialogPatternsKept()
{
    QFETCH(QString, lang);
    // Matches groups such as "(*.xml)"; "XML files (*.xml)" must keep it. Empty translations are
    // not skipped and fail when the source has a pattern.
    const QRegularExpression pattern(QStringLiteral("\\(\\*\\.[^)]*\\)"));
    for (const TsMessage &m : load(lang))
        QVERIFY2(allMatches(pattern, m.source) == allMatches(pattern, m.translation),
                 qPrintable(m.context + ": " + m.source + " -> " + m.translation));
}

void TestTranslations::errorViewOfATranslatedLog_data()
{
    QTest::addColumn<QString>("logLang");
    QTest::addColumn<QString>("uiLang");
    // Nine rows, each language written and shown under each; "en" installs no catalogue.
    const char *const langs[] = {"en", "fr", "cs"};
    for (const char *log : langs)
        for (const char *ui : langs)
            QTest::addRow("log %s, shown in %s", log, ui) << QString::fromLatin1(log) << QString::fromLatin1(ui);
}

void TestTranslations::errorViewOfATranslatedLog()
{
    // A log written in one language and reduced by the log viewer under any
    // language keeps its framing and its error lines and drops the actions.
    QFETCH(QString, logLang);
    QFETCH(QString, uiLang);
    // "en" installs nothing, so translate returns the source texts. The translator must stay alive
    // while installed, so each one is removed before its scope ends.
    auto install = [](QTranslator &translator, const QString &lang) {
        if (lang == QLatin1String("en"))
            return true;
        return translator.load(QStringLiteral("Tallowmere_%1.qm").arg(lang), QStringLiteral(":/translations"))
            && QCoreApplication::installTranslator(&translator);
    };
    QTranslator writer;
    QVERIFY(install(writer, logLang));
    auto t = [](const char *context, const char *text) { return QCoreApplication::translate(context, text); };
    // Six lines the test expects to come through unchanged, the sixth empty.
    const QStringList header = {"header 0", "header 1", "header 2", "header 3", "/p/a.xml", ""};
    // Each line begins with one of the error view's starts, or is an empty line, and must stay.
    const QStringList kept = {
        t("CProcess", "Begin of Job #%1").arg(1),
        t("CLogFile", "Time stamp : %1_%2_%3 %4h %5mn %6s %7ms").arg(2026).arg("01", "02", "03", "04", "05", "06"),
        t("CProcess", "WhatDir : ") + "/src",
        t("CProcess", "WhereDir : ") + "/dst",
        t("CProcess", "Backup type : ") + t("CUtil", "Mirror"),
        t("CProcess", "As the Y/N checkbox of the job was partially checked, this is a test of backup. Nothing have been done for this job, only the following log."),
        t("CUtil", "Error while copying : ") + "/dst/b",
        t("CUtil", "Error while creating : ") + "/dst/c",
        t("CUtil", "Error while deleting : ") + "/dst/d",
        t("CUtil", "Error while fixing permissions : ") + "/dst/e",
        t("CUtil", "Due to the previous error, the following file has not been deleted : ") + "/dst/f",
        t("CUtil", "Error : the \"What\" directory has been unmounted during the process of this job."),
        t("CUtil", "Error : the \"Where\"directory has been unmounted during the process of this job."),
        t("CProcess", "Error : job not completed, the job was canceled by the user."),
        t("CProcess", "End of Job #%1").arg(1),
        "",
        t("CProcess", "As the Y/N checkbox of the job was not checked, nothing have been done for this job."),
        t("CProcess", "End of Backup project"),
        t("CProcess", "Error : Tallowmere project not totally completed, the backup was canceled by the user."),
    };
    // Action lines the view must drop.
    const QStringList dropped = {
        t("CUtil", "Copying : ") + "/dst/b",
        t("CUtil", "Creating : ") + "/dst/c",
        t("CUtil", "Deleting : ") + "/dst/d",
        t("CUtil", "Fixing permissions : ") + "/dst/e",
        t("CUtil", "Archiving : ") + "/dst/f",
    };
    // Proves the writer catalogue took effect: the texts differ exactly when the log language is
    // not "en". All lines are built before the writer is removed, so the view sees only the reader
    // catalogue.
    const bool translated = t("CUtil", "Error while copying : ") != QLatin1String("Error while copying : ");
    QCoreApplication::removeTranslator(&writer);
    QCOMPARE(translated, logLang != QLatin1String("en"));

    // Interleave: every kept line, each followed by an action line.
    QStringList log = header;
    QStringList expectedLines = header;
    // kept has 19 lines and dropped 5, so the action lines cycle: kept[7] is followed by
    // dropped[2], "Deleting : /dst/d".
    for (int i = 0; i < kept.size(); ++i) {
        log << kept.at(i) << dropped.at(i % dropped.size());
        expectedLines << kept.at(i);
    }
    const QString text = log.join('\n') + '\n';
    // The input ends with one newline, but the expected view ends with two.
    const QString expectedText = expectedLines.join('\n') + QStringLiteral("\n\n");

    QTranslator reader;
    QVERIFY(install(reader, uiLang));
    // The expected view is the same for all nine pairs, so the reduction must not depend on the
    // shown language matching the log's.
    const QString view = logErrorsOnly(text);
    QCoreApplication::removeTranslator(&reader);
    QCOMPARE(view, expectedText);
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
