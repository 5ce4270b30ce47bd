#include "ui/RoundButton.h"

#include "common/ControlModels.h"
#include "ui/Artwork.h"

#include <QPainter>
#include <QRegion>

namespace dt {

RoundButton::RoundButton(const QString& glyph, const ButtonModel& model, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph), model_(model)
{
    setCursor(Qt::PointingHandCursor);
    // Picture buttons take no keyboard focus: a button that disables itself
    // when pressed ("Play pattern") would hand its focus ring to the next
    // one, which then looks switched on, and keys belong to the grid.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(37, 37);
    setMask(shape());
    connect(&model_, &ControlModel::changed, this, qOverload<>(&QWidget::update));
}

QRegion RoundButton::shape()
{
    return QRegion(5, 5, 28, 28, QRegion::Ellipse);
}

void RoundButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString name = model_.picture() >= 0 ? QStringLiteral("imagelist-%1").arg(model_.picture()) : glyph_;
    const QPixmap picture = artwork(name);
    // Pressed, the face sinks by a pixel.
    const QPoint at = isDown() ? QPoint(6, 6) : QPoint(5, 5);
    if (!isEnabled())
        painter.setOpacity(0.45);
    painter.drawPixmap(at, picture);
    if (hasFocus()) {
        painter.setOpacity(1.0);
        painter.setPen(QPen(QColor(255, 190, 60), 1));
        painter.drawEllipse(QRectF(5.5, 5.5, 27, 27));
    }
}

} // namespace dt
