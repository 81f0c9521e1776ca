#ifndef CATALOGUE_H
#define CATALOGUE_H

#include <QString>

class QTranslator;

// Loads one of the embedded translation catalogues into a translator. A
// catalogue that cannot be loaded leaves the translator empty (it then
// changes no text) and is reported as a warning naming it; returns whether
// it was loaded.
bool loadCatalogue(QTranslator *translator, const QString &catalogue);

#endif
