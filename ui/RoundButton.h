#pragma once

#include <QAbstractButton>
#include <QString>

namespace dt {

class ButtonModel;

// A round picture button of the skin: 37 x 37 with a 27 x 27 glyph,
// clipped to the 28-pixel circle from (5, 5) to (33, 33).  A button whose
// model names a picture of the image list shows that picture instead.
class RoundButton : public QAbstractButton {
    Q_OBJECT
public:
    RoundButton(const QString& glyph, const ButtonModel& model, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {37, 37}; }
    // The circle the button answers to, in its own coordinates.
    static QRegion shape();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString glyph_;
    const ButtonModel& model_;
};

} // namespace dt
