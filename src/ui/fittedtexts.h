#ifndef FITTEDTEXTS_H
#define FITTEDTEXTS_H

#include <QStringList>

class QWidget;

namespace FittedTexts {

// The form's fixed texts below `root` (labels, buttons, check boxes, radio
// buttons, group titles) that their fixed-size widget has no room for in
// the font and language shown are cut short with "…", and the whole text
// leads their tool tip. Done now and again after every change of language
// or font, so a text that fits again is shown whole. Labels named in
// `skip` hold paths or states set by the program and are left alone.
void keepFitted(QWidget *root, const QStringList &skip);

} // namespace FittedTexts

#endif
