#ifndef ROWKEYS_H
#define ROWKEYS_H

class QTableWidget;

namespace RowKeys {

// From now on the jobs table answers these keys, pressed on the table or
// on a widget of its current row, for the current row:
//   F2, Alt+Down   open the row's type box (as Alt+Down opens a combo box);
//                  once its list closes (a choice, Escape) the focus is
//                  back on the table;
//   Space          steps the row's Y/N box (Unchecked, test run, Checked)
//                  and gives it the focus, which it shows, so the next
//                  Space goes on with it.
// The keys reach no other row.
void answerRowKeys(QTableWidget *table);

} // namespace RowKeys

#endif
