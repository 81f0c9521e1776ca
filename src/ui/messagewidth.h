#ifndef MESSAGEWIDTH_H
#define MESSAGEWIDTH_H

class QMessageBox;

namespace MessageWidth {

// Makes `box` wide enough for each line of its informative text to stand on
// one line, up to a width of about seventy characters of its font: the
// toolkit's own width wraps short questions so narrowly that their last
// word or mark ("?", ":") stands alone, and paths break over several lines.
// Call it once the informative text is set.
void widenForText(QMessageBox &box);

} // namespace MessageWidth

#endif
