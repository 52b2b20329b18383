/*
 * Turns a source index into one of ten built-in arrow pictures and shows it on the label the
 * caller hands in.
 */
#include "lineout.h"

#include <QLabel>
#include <QPixmap>

namespace {

// The row order is the index contract of setLineOut: 0 and 1 give the two master arrows and n + 1
// gives cp-n, so index 5 picks cp-4. A row inserted here shifts every index after it.
const char *const kArrowPictures[] = {
    ":Resource/arow_Tessor/arrow_Tessor_master-L.png",
    ":Resource/arow_Tessor/arrow_Tessor_master-R.png",
    ":Resource/arow_Tessor/arrow_Tessor_cp-1.png",
    ":Resource/arow_Tessor/arrow_Tessor_cp-2.png",
    ":Resource/arow_Tessor/arrow_Tessor_cp-3.png",
    ":Resource/arow_Tessor/arrow_Tessor_cp-4.png",
    ":Resource/arow_Tessor/arrow_Tessor_cp-5.png",
    ":Resource/arow_Tessor/arrow_Tessor_cp-6.png",
    ":Resource/arow_Tessor/arrow_Tessor_cp-7.png",
    ":Resource/arow_Tessor/arrow_Tessor_cp-8.png",
};
constexpr unsigned kArrowCount = sizeof(kArrowPictures) / sizeof(kArrowPictures[0]);

} // namespace

LineOut::LineOut(QWidget *parent)
    : QWidget(parent)
{
}

void LineOut::setLineOut(QLabel *label, int index)
{
    // Unsigned test, so a negative index is out of range too.
    if (static_cast<unsigned>(index) >= kArrowCount)
        return;
    label->setPixmap(QPixmap(QString::fromLatin1(kArrowPictures[index])));
}
