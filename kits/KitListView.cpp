#include "kits/KitListView.h"

#include "kits/KitList.h"
#include "ui/Bindings.h"

#include <QLabel>
#include <QScrollArea>

namespace dt {

KitListView::KitListView(TKit_List& kitList, QWidget* parent)
    : FormView(kitList, Qt::FramelessWindowHint, parent), kitList_(kitList)
{
    scroll_ = new QScrollArea(this);
    scroll_->setGeometry(8, 8 + 22, 77, 301);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(&kitList_, &TKit_List::labelsRebuilt, this, &KitListView::rebuild);
    rebuild();
}

void KitListView::rebuild()
{
    auto* box = new QWidget;
    int bottom = 0;
    for (size_t k = 0; k < kitList_.Labels.size(); ++k) {
        auto* label = new QLabel(box);
        QFont font = label->font();
        font.setPointSize(8);
        font.setBold(true);
        font.setItalic(true);
        label->setFont(font);
        label->setStyleSheet("color: #000080;");
        label->setCursor(Qt::PointingHandCursor);
        label->move(0, static_cast<int>(k) * 16 + 4);
        bindLabel(label, *kitList_.Labels[k]);
        label->adjustSize();
        bottom = label->geometry().bottom();
    }
    box->resize(75, bottom + 4);
    scroll_->setWidget(box);
}

} // namespace dt
